// The download log's locations, its lock and the append of one row.
#include "CSVLogger.h"

#include "base/ErrorLogger.h"
#include "base/Paths.h"
#include "CSVLogIO.h"
#include "Library.h"
#include "LoggedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>

namespace CSVLogger {

namespace {

const QString kSupportAddress = QStringLiteral("https://corvantis.app/support");

QString readmeText()
{
    return QStringLiteral("Corvantis library data\n")
        + QString(22, u'=') + u'\n'
        + u'\n'
        + QStringLiteral("These files are managed by Corvantis. Do not delete or edit them manually.\n")
        + u'\n'
        + QStringLiteral("  Corvantis_downloads.csv  download history (append-only, never edit directly)\n")
        + QStringLiteral("  Corvantis_origins.json   original source metadata (NDJSON, append-only)\n")
        + QStringLiteral("  _conflicts/             archived cloud sync conflict copies (safe to delete)\n")
        + u'\n'
        + QStringLiteral("Moving this library? Use Settings in Corvantis, not the file manager.\n")
        + QStringLiteral("Rebuilding after data loss? Use Settings > Rebuild from Master Log.\n")
        + u'\n'
        + QStringLiteral("Support: ") + kSupportAddress;
}

bool masterFolderExists()
{
    return QFileInfo(QFileInfo(masterLogPath()).absolutePath()).isDir();
}

// Set when an append to the master log failed: the next append mends the master log from the
// whole library log instead of adding only its own row.
std::atomic<bool> masterBehind{false};
std::atomic<bool> masterFailureReported{false};

void noteMasterFailure()
{
    masterBehind = true;
    if (!masterFailureReported.exchange(true))
        ErrorLogger::log(QStringLiteral("the master log could not be written; the library log keeps every row, "
                                         "and the master log gets the rows it lacks once it can be written"),
                         masterLogPath());
}

// What identifies a row between the two logs: its video id and file name (without the formula
// guard, which a row edit drops), or the whole line for a row without an id.
QString rowKey(QByteArrayView line)
{
    const QString text = QString::fromUtf8(line).trimmed();
    const QStringList fields = parseRow(text);
    const QString id = detail::rowVideoId(fields);
    if (id.isEmpty())
        return u'\n' + text;
    return id + u'\n' + unguardFilename(fields.value(columnIndex(Column::Filename)).trimmed());
}

// The whole lines of `bytes` after its header (a last line without its line feed is not whole).
QList<QByteArray> dataLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // empty after the final line feed, or a row cut short
    if (!lines.isEmpty())
        lines.removeFirst();
    lines.removeIf([](const QByteArray &line) { return line.trimmed().isEmpty(); });
    return lines;
}

// Whether the master log (as `masterBytes`) holds the library log's row `line`: a row with the
// same video id naming the same file, or, for a row without an id, the same line. One search,
// for a single row: most of the log is passed over by a substring test.
bool masterHolds(const QByteArray &masterBytes, const QByteArray &line)
{
    const QStringList fields = parseRow(QString::fromUtf8(line).trimmed());
    const QString key = detail::rowVideoId(fields);
    if (key.isEmpty())
        return masterBytes.startsWith(line + '\n') || masterBytes.contains('\n' + line + '\n');
    // The name as stored: findLoggedRow also matches it unguarded, which is how both logs hold it.
    const QString filename = fields.value(columnIndex(Column::Filename)).trimmed();
    return detail::findLoggedRow(masterBytes, key, filename).has_value();
}

// Appends to the master log those of `lines` (library-log rows without line feeds, as they stand)
// that it lacks. The caller holds lock(); returns how many were added, or -1 when the master log
// lacked rows and could not be written.
int mendMaster(const QList<QByteArray> &lines)
{
    if (lines.isEmpty() || !masterFolderExists())
        return 0;
    const QString master = masterLogPath();
    const detail::LogFileLock fileLock(master);
    if (!fileLock.acquired())
        return -1;
    const QByteArray masterBytes = detail::readBytes(master).value_or(QByteArray());
    QSet<QString> held;
    if (lines.size() > 1) {
        for (const QByteArray &line : dataLines(masterBytes))
            held.insert(rowKey(line));
    }
    QByteArray missing;
    int count = 0;
    for (const QByteArray &line : lines) {
        if (lines.size() == 1 ? masterHolds(masterBytes, line) : held.contains(rowKey(line)))
            continue;
        held.insert(rowKey(line));
        missing += line + '\n';
        ++count;
    }
    if (count == 0)
        return 0;
    return detail::appendRows(master, missing, detail::masterLogMode) == detail::AppendOutcome::Written ? count : -1;
}

// mendMaster with every row of the library log at `logPath`. The caller holds lock() and the
// library log's file lock.
int mendMasterFrom(const QString &logPath)
{
    const auto bytes = detail::readBytes(logPath);
    if (!bytes)
        return 0;
    const int added = mendMaster(dataLines(*bytes));
    if (added < 0)
        noteMasterFailure();
    else
        masterBehind = false;
    return std::max(added, 0);
}

// Whether the library log may already record the file `filename` under `key`: answered from the
// library's record of logged files while that describes the log as it is now, else by searching
// the log. The caller holds lock() and the log's file lock.
std::optional<QByteArray> loggedRow(const QString &logPath, const std::shared_ptr<LoggedFiles> &logged,
                                    const QString &key, const QString &filename)
{
    if (key.isEmpty())
        return std::nullopt;
    if (logged && logged->stamp && logged->stamp == LoggedFiles::stampOf(logPath)) {
        // As appended (with the formula guard), or as a row edit wrote it (without).
        const QString guardedName = parseCSVLine(encodeGuardedQuoted(filename)).value(0).trimmed();
        const QString plainName = parseCSVLine(csvQuote(filename)).value(0).trimmed();
        if (!logged->mayHold(key, guardedName) && !logged->mayHold(key, plainName))
            return std::nullopt;
    }
    // Perhaps logged (or nothing to go by): the log itself decides.
    if (const auto bytes = detail::readBytes(logPath))
        return detail::findLoggedRow(*bytes, key, filename);
    return std::nullopt;
}

LogOutcome appendRow(const QString &libraryFolder, const QStringList &values)
{
    const QString logPath = Library::logPathIn(libraryFolder);
    const QString folder = QFileInfo(logPath).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        ensureReadme(folder);
    }

    // Held over the duplicate check and both appends, so another copy's write cannot slip in
    // between them.
    const detail::LogFileLock fileLock(logPath);
    if (!fileLock.acquired())
        return LogOutcome::Failed;

    // A row logged into a library that is no longer the current one is not part of what it keeps.
    Library &library = Library::current();
    const bool current = library.folder() == libraryFolder;
    const std::shared_ptr<LoggedFiles> logged = current ? library.loggedFiles() : nullptr;
    const bool loggedWasCurrent = logged && logged->stamp && logged->stamp == LoggedFiles::stampOf(logPath);

    // The id as a reader will see it once it is stored.
    const QString key = parseCSVLine(encodeRaw(values.at(columnIndex(Column::VideoId)))).value(0).trimmed();
    if (const auto row = loggedRow(logPath, logged, key, values.at(columnIndex(Column::Filename)))) {
        if (masterBehind)
            mendMasterFrom(logPath);
        else if (mendMaster({*row}) < 0)
            noteMasterFailure();
        return LogOutcome::AlreadyLogged;
    }

    const QString formatted = formatRow(values);
    const QByteArray line = (formatted + u'\n').toUtf8();
    if (detail::appendRows(logPath, line, detail::libraryLogMode) != detail::AppendOutcome::Written)
        return LogOutcome::Failed;
    const QStringList stored = parseRow(formatted);
    // Still under the file lock: the log is now what it was plus this row, and nothing else.
    if (loggedWasCurrent) {
        logged->add(detail::rowVideoId(stored), stored.value(columnIndex(Column::Filename)).trimmed());
        logged->stamp = LoggedFiles::stampOf(logPath);
    }
    // The library log is the record; a master log that missed rows gets them all now, and one
    // that cannot take this row gets it with the next append that can (or at the next start).
    if (masterBehind) {
        mendMasterFrom(logPath);
    } else if (masterFolderExists()) {
        const detail::LogFileLock masterLock(masterLogPath());
        if (!masterLock.acquired() || detail::appendRows(masterLogPath(), line, detail::masterLogMode) != detail::AppendOutcome::Written)
            noteMasterFailure();
    }
    // The history shows the row as a reader will see it.
    if (current)
        library.noteRowAppended(stored);
    return LogOutcome::Appended;
}

} // namespace

QString csvPath()
{
    return Library::current().logPath();
}

QString masterLogPath()
{
    return Paths::appDataFolder() + u'/' + masterLogFileName;
}

QRecursiveMutex &lock()
{
    return Library::current().logLock();
}

LogOutcome log(const LogRow &row)
{
    return logIn(Library::current().folder(), row);
}

LogOutcome logIn(const QString &libraryFolder, const LogRow &row)
{
    LogOutcome outcome = LogOutcome::Failed;
    {
        QMutexLocker guard(&lock());
        outcome = appendRow(libraryFolder, {detail::storedNow(), row.handle, row.displayName, row.title, row.url,
                                            row.uploadDate, row.videoId, row.filename, row.tag, row.sha256});
    }
    detail::noteLogChanged();
    return outcome;
}

int mendMasterLog()
{
    QMutexLocker guard(&lock());
    const QString logPath = csvPath();
    const detail::LogFileLock fileLock(logPath);
    if (!fileLock.acquired())
        return 0;
    return mendMasterFrom(logPath);
}

void ensureReadme(const QString &folder)
{
    const QString path = folder + u'/' + readmeFileName;
    if (QFileInfo::exists(path))
        return;
    detail::writeAtomically(path, readmeText().toUtf8());
}

} // namespace CSVLogger
