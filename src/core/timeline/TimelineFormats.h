#pragma once

#include "core/timeline/AnalysisContext.h"
#include "core/timeline/TimelineAnalysis.h"

#include <QList>
#include <QString>
#include <QStringList>

// The timeline formats that analysis reads, one entry each: every place that names a format's
// extensions, its reader or the way the message for an unknown file names it reads them here.
namespace TimelineFormats {

using TimelineAnalysis::TimelineFormat;

struct Format
{
    TimelineFormat format;
    // The format as a read error names it ("can't read x: fcpxml timelines can't be read yet").
    QString name;
    // Of the file itself, lower case.
    QStringList extensions;
    // Of a folder that holds the file as `bundleFile`; empty when the format has none.
    QString bundleExtension;
    QString bundleFile;
    // Whether the extension alone says the file is a timeline: any text file ends in "txt", so a
    // session text is known by its content, and only where a timeline is asked for.
    bool extensionAlone = true;
    // How the message for a file in no format names this one ("a REAPER project").
    QString hint;
    // The context's reader of the format; null for the Premiere-style XML reader, which reads
    // every file that no other claims.
    TimelineReader TimelineReaders::*reader = nullptr;
};

const Format &of(TimelineFormat format);
// Every format, in the order the message for an unknown file names them.
const QList<Format> &all();

// Whether `path` (a trailing slash aside) is a timeline by its extension alone, a bundle's
// included: what a drop on the main window opens as a report.
bool isTimelineByExtension(const QString &path);
// Whether `path` has the extension of any format, a bundle's or a session text's included: what
// the report window takes.
bool mayBeTimeline(const QString &path);
// Every format's file extensions, for a file dialog.
QStringList fileExtensions();
// The message for a file in no format, named by its extension.
QString unsupportedText(const QString &path);

} // namespace TimelineFormats
