#pragma once

#include "core/records/OriginalSource.h"
#include "core/records/SourceCategory.h"

#include <QDateTime>
#include <QString>

// The editable form of an original source, kept by the forms that edit it and by a queued
// download; never written to disk. Unused texts are empty.
struct OriginalSourceDraft
{
    SourceCategory category = SourceCategory::FilmTV;
    QString title;
    QString year;
    QString director;
    QString studio;
    QString developer;
    QString platform;
    QString season;
    QString episode;
    QString episodeTitle;
    QString outlet;
    QString provider;
    QString agency;
    QString album;
    QString assetId;
    QString wikidataId;
    QString license;
    QString creator;
    QString sourceDescription;
    QString notes;

    // Worth saving: the title, notes or creator is not empty (blanks count as text).
    bool isPopulated() const;

    // The record to store under a key of the given type ("video_id" or "filename"). The title
    // is copied even when empty; every other empty text becomes an absent field; nothing is
    // trimmed. addedDate is `now` in local time, "yyyy-MM-dd HH:mm".
    OriginalSource toOriginalSource(const QString &keyType,
                                    const QDateTime &now = QDateTime::currentDateTime()) const;

    // The form filled from a stored record: an absent field gives an empty text.
    static OriginalSourceDraft fromSource(const OriginalSource &source);

    friend bool operator==(const OriginalSourceDraft &, const OriginalSourceDraft &) = default;
};
