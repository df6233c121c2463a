#pragma once

#include "core/adoption/KnownFileCheck.h"

#include <QString>
#include <QStringList>

#include <optional>

// Whether the download log already holds an outside file the single-file adoption sheet opened:
// by the video id in the file's name, or by the file's name itself when that name is specific
// enough to stand for one file. Pure functions over the log's text, which the caller reads off
// the GUI thread; any thread.
namespace LogCheck {

// One log row found for the file, each cell trimmed of quotes and white space.
struct CSVImportCandidate
{
    QString handle;
    QString displayName;
    QString title;
    QString url;
    QString uploadDate;
    QString videoId;
    QString filename; // without the log writer's formula guard

    friend bool operator==(const CSVImportCandidate &, const CSVImportCandidate &) = default;
};

inline constexpr QLatin1String alreadyImportedPrefix{"already imported"};
inline constexpr QLatin1String previouslyImported{"this file was previously imported"};

// A logged file name as the file is called: trimmed of quotes and white space, and without the
// apostrophe the log writer puts before a name that begins with "=", "+", "-" or "@".
QString deneutralizeFilename(const QString &stored);

// Whether a file name carries a bracketed id of 6 to 64 id characters (the standard download
// name among them), so that a log row of the same name is this file and not an unrelated one
// that happens to share a camera's or a generic name.
bool isReliableFilenameForExistingMatch(const QString &filename);

// The candidate of a row read by CSVLogger::parseRow (whose line held at least 8 cells).
CSVImportCandidate candidate(const LoggedRow &row, const QString &csvFilename, const QString &csvVideoId);

// The first data row (after the first line, header or not) of the log text that names the file
// `filename`: its video id equals the one in the name, or, for a reliable name, its file name
// equals the name in any letter case. Rows of fewer than 8 cells are skipped.
std::optional<CSVImportCandidate> checkCSVLog(const QString &logText, const QString &filename);

// What the sheet shows for a row found: the address, title and id it holds, the metadata rebuilt
// from it (the page address the row's, else `currentSourceURL`), and the result line `prefix`
// with the title, or "this file was previously imported" without one.
KnownFileCheck::Recognition applyAlreadyImported(const CSVImportCandidate &row, const QString &prefix,
                                                 const QString &filename, const QString &currentSourceURL);

} // namespace LogCheck
