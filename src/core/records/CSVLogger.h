#pragma once

#include "core/records/LogRow.h"

#include <QLatin1String>
#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

// The download log: one CSV row per file the application brought into its library, kept in the
// library's "_library" folder, with every row mirrored to the master log in the application data
// folder so that a lost library log can be rebuilt.
//
// Every write of the log (append, label and file-name edits, conflict merges, and every whole-file
// replacement made elsewhere) holds lock() for its whole read-change-write, and with it the
// advisory file lock of each file it writes (library log before master log), so no write of this
// process or of another copy can lose another. Readers take no lock: rewrites are atomic, so a
// reader sees the old or the new file.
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

// The current library's log, <library folder>/_library/Corvantis_downloads.csv
// (Library::logPath()), so that a library switch applies to the next read or write.
QString csvPath();
// <application data folder>/master_log.csv. The log never creates that folder.
QString masterLogPath();

// The one lock of the download log, held by the current library (Library::logLock()).
// Recursive, so that code holding it may still call the operations below.
QRecursiveMutex &lock();

// --- Column encodings -------------------------------------------------------------------------

// A value starting with "=", "+", "-" or "@" gets an apostrophe in front, so that a spreadsheet
// does not take it for a formula.
QString formulaGuard(const QString &value);
// A stored value without the guard's apostrophe (one followed by "=", "+", "-" or "@"): readers
// show "@name", never "'@name".
QString unguard(QString stored);
// A stored file name without the guard's apostrophe: readers show and match names on disk as the
// file is called.
QString unguardFilename(QString stored);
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
// encoding. `values` must hold columnCount entries.
QString formatRow(const QStringList &values);
// One row written back by an edit: display name, title, url, file name and label through
// csvQuote (no guard is added), every other field through encodeRaw.
QString formatEditedRow(const QStringList &fields);

// --- Reading ---------------------------------------------------------------------------------

// Splits one line: a doubled quote inside quotes is one quote, other quotes toggle the quoted
// state and are dropped, a comma outside quotes ends a field. Never empty: an empty line gives
// one empty field; an unclosed quote runs to the end of the line.
QStringList parseCSVLine(const QString &line);
// parseCSVLine for a row of the download log. A row of more than ten fields that an earlier
// version wrote, with a comma inside an unquoted handle, upload date, video id or label, is put
// back into its ten columns.
QStringList parseRow(const QString &line);

// Every data row of the library log with at least 7 fields, file order; of the rows that share a
// non-empty video id only the first. Empty when the log cannot be read.
QList<QStringList> readEntries();
// The distinct non-empty project labels of the library log, sorted (case-sensitive).
QStringList existingTags();
// existingTags of the log at `logPath` (the library reads its own off the GUI thread).
QStringList existingTagsIn(const QString &logPath);
// Whether a row of the library log in `libraryFolder` names the file `filename` (as stored, with
// or without the formula guard), under any video id.
bool logNamesFile(const QString &libraryFolder, const QString &filename);
// Copies the library log to `destination` atomically, replacing what the user confirmed
// replacing. False when the log cannot be read or the copy cannot be written; the destination is
// then left as it was.
bool exportCSV(const QString &destination);

// The stored download date (UTC, "yyyy-MM-dd HH:mm") in the user's local time; a text that does
// not parse is returned as its first 16 characters.
QString displayDate(const QString &stored);

// --- Writing ---------------------------------------------------------------------------------

// What became of a row handed to log().
enum class LogOutcome {
    Appended,      // the row is in the library log (and, unless its folder is missing, the master log)
    AlreadyLogged, // the library log already records this file under this video id; nothing written
    Failed,        // the row could not be written; neither log holds any part of it
};

// Appends one row to the library log and the master log, unless the library log already holds a
// row with the row's video id that also names its file (an empty id never blocks; a row cut
// short by a crash never counts). A row already logged that the master log lacks is added to the
// master log then. Returns after the row is on disk or was refused; then the library announces
// that its log changed.
LogOutcome log(const LogRow &row);
// log() into the library at `libraryFolder`: a download logs into the folder it started in, even
// when the user switched libraries meanwhile.
LogOutcome logIn(const QString &libraryFolder, const LogRow &row);

// Adds to the master log every row of the library log that it lacks (same video id and file name,
// or the same line for a row without an id), in library-log order: a crash between the two appends
// of log(), or a master log that could not be written (a full disk), left it short. log() does the
// same after a failed master append, and reports the first failure of a run to the error log (and
// so the diagnostics). Run at start-up, before anything else writes the log; returns the number of
// rows added.
int mendMasterLog();

// Writes README.txt into the `_library` folder `folder` when it has none.
void ensureReadme(const QString &folder);

// Sets the project label of the first row with `videoId` that names the file `filename` (with or
// without the formula guard; any name when `filename` is empty; any id when `videoId` is empty)
// in the library log, then the same in the master log. A row of the id naming another file is
// never touched. True when the library log's row was changed.
bool updateLabel(const QString &videoId, const QString &filename, const QString &newLabel);
// Sets the file name of the first matching row (matched as in updateLabel, by `oldFilename`) in
// the library log and, independently, in the master log. True when the library log's row was
// changed. Always asks the library watcher to rescan.
bool updateFilename(const QString &videoId, const QString &oldFilename, const QString &newFilename);

// Sets the checksum of the first matching row (matched as in updateLabel) in the library log and
// then in the master log: for a logged file that the system itself rewrote (its tags), so that the
// log keeps describing the file. True when the library log's row was changed.
bool updateChecksum(const QString &videoId, const QString &filename, const QString &sha256);

// Folds the rows of cloud-sync conflict copies of the library log (in `libraryFolder`/_library)
// into the log, one row per video id, and archives each copy in _library/_conflicts. Returns the
// number of rows added. The master log is not touched.
int mergeConflictCopies(const QString &libraryFolder);

// --- Rebuilding the library log from the master log --------------------------------------------

// The field at `index` (from 0) of one log line as parseRow splits it, trimmed; empty when the
// line has fewer fields.
QString csvField(const QString &line, int index);

enum class RebuildOutcome {
    Rebuilt,  // every master row whose video id the library log lacked is appended (maybe none)
    NoMaster, // the master log is missing; nothing was read or written
    Failed,   // the library log could not be read, created, opened or written; nothing was appended
};

// Appends to the library log, under lock(), each master-log row whose video id (not empty) no
// row of the library log has as its video id: the first master row of each such id, as it stands.
// A log it creates gets the header first. Only appends; the master log is only read. With
// `countOnly` nothing is written and `restored` gets the number of rows a rebuild would add (the
// master log holds the rows of every library, so after a switch they can name files elsewhere).
RebuildOutcome rebuildFromMaster(int *restored = nullptr, bool countOnly = false);

} // namespace CSVLogger
