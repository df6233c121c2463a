#pragma once

#include "core/records/CSVLogger.h"
#include "core/records/LogRow.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class Library;

// The download log of one library: one CSV row per file the application brought into it, kept in
// the library's "_library" folder, with every row mirrored to the master log in the application
// data folder so that a lost library log can be rebuilt. The row format is CSVLogger's.
//
// Every write of the log (append, label and file-name edits, conflict merges, and every whole-file
// replacement made elsewhere) holds lock() for its whole read-change-write, and with it the
// advisory file lock of each file it writes (library log before master log), so no write of this
// process or of another copy can lose another. Readers take no lock: rewrites are atomic, so a
// reader sees the old or the new file.
//
// Owned by its Library, which outlives it; the library's folder is read at every operation, so a
// library switch applies to the next read or write. Any thread.
class DownloadLog final
{
    Q_DISABLE_COPY_MOVE(DownloadLog)

public:
    explicit DownloadLog(Library &library);

    // The library's folder (Library::folder()).
    QString folder() const;
    // <library folder>/_library/Corvantis_downloads.csv (Library::logPath()).
    QString csvPath() const;
    // <application data folder>/master_log.csv. The log never creates that folder.
    QString masterLogPath() const;

    // The one lock of this log. Recursive, so that code holding it may still call the operations
    // below.
    QRecursiveMutex &lock() { return m_lock; }

    // --- Reading ---------------------------------------------------------------------------------

    // Every data row of the library log with at least 7 fields, file order; of the rows that share
    // a non-empty video id only the first. Empty when the log cannot be read.
    QList<LoggedRow> readEntries() const;
    // The distinct non-empty project labels of the library log, sorted (case-sensitive).
    QStringList existingTags() const;
    // Whether a row of the library log in `libraryFolder` names the file `filename` (as stored,
    // with or without the formula guard), under any video id.
    static bool logNamesFile(const QString &libraryFolder, const QString &filename);
    // The video id of the first row of the library log in `libraryFolder` that names the file
    // `filename` (as logNamesFile matches it); none when no row names it.
    static std::optional<QString> videoIdOfFile(const QString &libraryFolder, const QString &filename);
    // Copies the library log to `destination` atomically, replacing what the user confirmed
    // replacing. False when the log cannot be read or the copy cannot be written; the destination
    // is then left as it was.
    bool exportCSV(const QString &destination) const;

    // --- Writing ---------------------------------------------------------------------------------

    using LogOutcome = CSVLogger::LogOutcome;

    // Appends one row to the library log and the master log, unless the library log already holds
    // a row with the row's video id that also names its file (an empty id never blocks; a row cut
    // short by a crash never counts). A row already logged that the master log lacks is added to
    // the master log then. Returns after the row is on disk or was refused; then the library
    // announces that its log changed.
    LogOutcome log(const LogRow &row);
    // log() into the library at `libraryFolder`, under this log's lock: a download logs into the
    // folder it started in, even when the user switched libraries meanwhile.
    LogOutcome logIn(const QString &libraryFolder, const LogRow &row);

    // Adds to the master log every row of the library log that it lacks (same video id and file
    // name, or the same line for a row without an id), in library-log order: a crash between the
    // two appends of log(), or a master log that could not be written (a full disk), left it
    // short. log() does the same after a failed master append, and reports the first failure of a
    // run to the error log (and so the diagnostics). Run at start-up; returns the number of rows
    // added. Reads only what both logs gained since the last complete mend, unless one of them was
    // rewritten, and takes lock() only to append (MasterMend).
    int mendMasterLog();

    // Sets the project label of the first row with `videoId` that names the file `filename` (with
    // or without the formula guard; any name when `filename` is empty; any id when `videoId` is
    // empty) in the library log, then the same in the master log. A row of the id naming another
    // file is never touched. True when the library log's row was changed.
    bool updateLabel(const QString &videoId, const QString &filename, const QString &newLabel);

    // One label change of updateLabels: the row is found as updateLabel finds it.
    struct LabelChange
    {
        QString videoId;
        QString filename;
        QString label;
    };
    // Many label changes in one read-change-write of the library log and one of the master log
    // (the history's batch label sheet): the logs end as one updateLabel per change, in the given
    // order, would leave them. Returns the number of changes whose row the library log held (0
    // when it was not rewritten).
    int updateLabels(const QList<LabelChange> &changes);

    // Sets the file name of the first matching row (matched as in updateLabel, by `oldFilename`)
    // in the library log and, independently, in the master log. True when the library log's row
    // was changed. Always asks the library watcher to rescan.
    bool updateFilename(const QString &videoId, const QString &oldFilename, const QString &newFilename);

    // Sets the checksum of the first matching row (matched as in updateLabel) in the library log
    // and then in the master log: for a logged file that the system itself rewrote (its tags), so
    // that the log keeps describing the file. True when the library log's row was changed.
    bool updateChecksum(const QString &videoId, const QString &filename, const QString &sha256);

    // Folds the rows of cloud-sync conflict copies of the library log (in `libraryFolder`/_library)
    // into the log, one row per video id, and archives each copy in _library/_conflicts. Returns
    // the number of rows added. The master log is not touched.
    int mergeConflictCopies(const QString &libraryFolder);

    // --- Rebuilding the library log from the master log --------------------------------------------

    using RebuildOutcome = CSVLogger::RebuildOutcome;

    // Appends to the library log, under lock(), each master-log row whose video id (not empty) no
    // row of the library log has as its video id: the first master row of each such id, as it
    // stands. A log it creates gets the header first. Only appends; the master log is only read.
    // With `countOnly` nothing is written and `restored` gets the number of rows a rebuild would
    // add (the master log holds the rows of every library, so after a switch they can name files
    // elsewhere).
    RebuildOutcome rebuildFromMaster(int *restored = nullptr, bool countOnly = false);

private:
    // Tells the library that its log changed on disk (logChanged follows on its thread).
    void noteChanged();
    LogOutcome appendRow(const QString &libraryFolder, const LoggedRow &entry);
    // Sets `column` of the row found as updateLabel finds it, in the library log and then, when
    // that worked, in the master log.
    bool editBothLogs(const QString &videoId, const QString &filename, CSVLogger::Column column, const QString &value);

    // Reports that the master log missed a row (once per log) and has the next append mend it.
    void noteMasterFailure();
    // Gives the master log every row of the library log at `logPath` that it lacks (MasterMend).
    // Takes lock() only to append.
    int mendMasterFrom(const QString &logPath);

    Library &m_library;
    QRecursiveMutex m_lock;
    // Set when an append to the master log failed: the next append mends the master log from the
    // whole library log instead of adding only its own row.
    std::atomic<bool> m_masterBehind{false};
    // Whether the error log already holds this log's master failure.
    std::atomic<bool> m_masterFailureReported{false};
};
