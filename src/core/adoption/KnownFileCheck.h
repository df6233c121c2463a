#pragma once

#include "core/records/CSVLogger.h"
#include "core/records/VideoMetadata.h"

#include <QList>
#include <QString>
#include <QStringMatcher>

#include <functional>
#include <optional>

// What the single-file adoption sheet learns when it recognises a file the library already
// knows (by the source address embedded in the file, or by its row in the download log): the
// address, title and video id found, the metadata rebuilt from the log row as if the file had
// been fetched, and the green result line. The checks (TagCheck, LogCheck) produce it off the GUI
// thread; the sheet's model applies it in one step. Pure functions; any thread.
namespace KnownFileCheck {

// What a check found. Recognition only ever adds: an empty text and an absent record change
// nothing, and the file counts as known (alreadyTagged) once this is applied.
struct Recognition
{
    QString sourceURL;
    QString fetchedTitle;
    QString fetchedVideoId;
    std::optional<VideoMetadata> fetchedMetadata;
    QString fetchSuccess;
};

// "NA" is the log's and the engine's word for a missing value: a handle, display name or video
// id counts only when it is non-empty and not exactly "NA".
bool isValid(const QString &value);

// The whole download log at `logPath` as UTF-8 text; nothing when it cannot be read or is not
// valid UTF-8. Blocking: call it off the GUI thread.
std::optional<QString> readLogText(const QString &logPath);

// A log value as the checks read it: without double quotes and white space at either end.
QString cellText(const QString &value);

// Whether the row's line held the column at all: a row cut short lacks the last ones.
inline bool holds(const LoggedRow &row, CSVLogger::Column column)
{
    return row.holds(CSVLogger::columnIndex(column));
}

// Hands `take` each line of `logText` after the first, read by CSVLogger::parseRow, in log order,
// until it returns true; with `needles`, only the lines that contain one of them (as each
// matcher's case sensitivity says), so that a long log costs one text search and the few rows
// that may match are the only ones parsed. Lines end at "\n". True when `take` accepted a row.
bool scanRows(const QString &logText, const QList<QStringMatcher> &needles,
              const std::function<bool(const LoggedRow &row)> &take);

// The fields of a log row that describe its file.
struct LoggedFile
{
    QString handle;
    QString displayName;
    QString title;
    QString uploadDate;
};

// The handle, display name, title and upload date of a row.
LoggedFile loggedFile(const LoggedRow &row);

// The record the rename proposal works from, for a file named `filename` with the video id `id`
// and the page address `address`: the title, else the name without its extension; the handle
// and display name only when valid; "NA" for an empty upload date; "none" as the codec of an
// audio file, else "avc1". Nothing without an id.
std::optional<VideoMetadata> rebuiltMetadata(const QString &id, const LoggedFile &row, const QString &address,
                                             const QString &filename);

} // namespace KnownFileCheck
