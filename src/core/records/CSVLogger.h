#pragma once

#include "core/records/LogRow.h"

#include <QByteArrayView>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>
#include <QStringList>

class LogColumns;

// The format of the download log (DownloadLog, which a library owns): its file names, its header,
// the encoding of each column, and the splitting of a line back into fields. Pure text, any thread.
namespace CSVLogger {

inline constexpr QLatin1String logFileName{"Corvantis_downloads.csv"};
inline constexpr QLatin1String masterLogFileName{"master_log.csv"};
inline constexpr QLatin1String readmeFileName{"README.txt"};
inline constexpr QLatin1String conflictsFolderName{"_conflicts"};
inline constexpr QLatin1String header{
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256"};

// The export dialog's proposed file name and message.
inline constexpr QLatin1String exportProposedName{"Corvantis_downloads.csv"};
inline constexpr QLatin1String exportMessage{"exports the full download history for this library."};

// Field positions of a row, in header order.
enum class Column {
    DownloadDate = 0,
    Username,
    DisplayName,
    Title,
    Url,
    UploadDate,
    VideoId,
    Filename,
    ProjectTag,
    Sha256,
};
inline constexpr int columnCount = 10;
constexpr int columnIndex(Column c) { return static_cast<int>(c); }

// <application data folder>/master_log.csv. The log never creates that folder.
QString masterLogPath();

// --- Column encodings -------------------------------------------------------------------------

// A value starting with "=", "+", "-", "@", a tab or a carriage return gets an apostrophe in
// front, so that a spreadsheet does not take it for a formula. Every CSV file the application
// writes guards its cells with it.
QString formulaGuard(const QString &value);
// A stored value without the guard's apostrophe (one followed by "=", "+", "-" or "@"): readers
// show "@name", never "'@name".
QString unguard(QString stored);
// A stored file name without the guard's apostrophe: readers show and match names on disk as the
// file is called.
QString unguardFilename(QString stored);
// unguard and unguardFilename for a value's UTF-8, for readers that keep the log's bytes.
QByteArrayView unguardUtf8(QByteArrayView stored);
QByteArrayView unguardFilenameUtf8(QByteArrayView stored);
// Line breaks become spaces, other control characters except TAB are dropped, quotes are doubled
// and the whole is wrapped in quotes (always, also when empty).
QString csvQuote(const QString &value);
// A value written as it stands unless it holds a comma, a quote or a line break; then it is
// quoted (line breaks become spaces), so the row keeps its ten fields.
QString encodeRaw(const QString &value);
// The guard, then encodeRaw.
QString encodeGuarded(const QString &value);
// The guard, then csvQuote.
QString encodeGuardedQuoted(const QString &value);

// One appended row (without its line feed): the ten values in header order, each in its column's
// encoding. `row` must hold columnCount fields.
QString formatRow(const LoggedRow &row);
// One row written back by an edit, with as many fields as it was read with: display name, title,
// url, file name and label through csvQuote (no guard is added), every other field through
// encodeRaw.
QString formatEditedRow(const LoggedRow &row);

// --- Lines of a log file ---------------------------------------------------------------------
//
// The two decisions every reader and writer of a log takes the same way, whatever it reads with.

// Whether `line` (one line of a log, UTF-8, without its line feed) is a header line: its first
// field, without blanks, quotes or a byte order mark, is "download_date". A file's first line
// that is not blank is its header when it is one; otherwise (the header deleted) it is a row like
// any other. No data row is ever read as a header: its first field is a date.
bool isHeaderLine(QByteArrayView line);

// Where the rows of `log` (a log file's bytes from its first) begin: past its header line, or at
// 0 when it has none (isHeaderLine).
qsizetype rowsStart(QByteArrayView log);
// rowsStart for a log's text.
qsizetype rowsStart(QStringView log);

// Whether a file's last line, `line`, which lacks its line feed, counts: when it is a whole row of
// the log whose header gave `columns` (detail::isWholeRow), or the header of a file that holds
// nothing else (`firstLine`). Otherwise a crash or a full disk cut it short, and it counts nowhere:
// no reader shows it, no duplicate check or mend compares with it, no copy or merge takes it.
bool lastLineCounts(QByteArrayView line, bool firstLine, const LogColumns &columns);

// How many bytes at the start of `log` (a log file's bytes from its first) hold lines that count:
// all of them, but for a last line without its line feed that does not count (lastLineCounts).
qsizetype countedLength(QByteArrayView log);
// countedLength for a log's text, in characters.
qsizetype countedLength(QStringView log);

// --- Reading ---------------------------------------------------------------------------------

// Splits one line: a doubled quote inside quotes is one quote, other quotes toggle the quoted
// state and are dropped, a comma outside quotes ends a field. Never empty: an empty line gives
// one empty field; an unclosed quote runs to the end of the line.
QStringList parseCSVLine(const QString &line);
// parseCSVLine for a row of the download log. A row of more than ten fields that an earlier
// version wrote, with a comma inside an unquoted handle, upload date, video id or label, is put
// back into its ten columns.
LoggedRow parseRow(const QString &line);
// parseRow for a row of a log whose header gave `columns`: a row of more than ten fields is put
// back only when the header says it may be one of an earlier version (LogColumns::repairsSplitRow).
LoggedRow parseRow(const QString &line, const LogColumns &columns);

// The stored download date (UTC, "yyyy-MM-dd HH:mm") in the user's local time; a text that does
// not parse is returned as its first 16 characters.
QString displayDate(const QString &stored);

// --- Writing ---------------------------------------------------------------------------------

// What became of a row handed to DownloadLog::log().
enum class LogOutcome {
    Appended,      // the row is in the library log (and, unless its folder is missing, the master log)
    AlreadyLogged, // the library log already records this file under this video id; nothing written
    Failed,        // the row could not be written; neither log holds any part of it
};

// Writes README.txt into the `_library` folder `folder` when it has none.
void ensureReadme(const QString &folder);

// What became of a rebuild of the library log from the master log.
enum class RebuildOutcome {
    Rebuilt,  // every master row whose video id the library log lacked is appended (maybe none)
    NoMaster, // the master log is missing; nothing was read or written
    Failed,   // the library log could not be read, created, opened or written; nothing was appended
};

} // namespace CSVLogger
