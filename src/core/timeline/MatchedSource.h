#pragma once

#include "core/records/OriginalSource.h"
#include "core/timeline/IdentificationMethod.h"
#include "core/timeline/TimelineParseResult.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One identified source of an analysed timeline, as the source report lists it. Every field is
// fixed when the record is made: a changed source is a new record with a new id.
struct MatchedSource
{
    QUuid id = QUuid::createUuid();
    QString displayName; // who the source is credited to; "Unknown" when nobody is known
    QString fullTitle;
    QString filename;    // the timeline file's name
    QString videoId;     // empty for stock and tagged sources
    QString sourceURL;   // may be empty
    QString downloadDate; // as logged (a tagged source: the original source's added date)
    QString label;       // the logged project label
    QList<FrameRange> timelineAppearances; // merged, sorted by start
    std::optional<OriginalSource> originalSource;
    IdentificationMethod identifiedBy = IdentificationMethod::Filename;
    std::optional<QString> originalFilename; // the logged file name, when it differs from filename
};
