// The download log's locations, its lock and the append of one row.
#include "CSVLogger.h"

#include "base/Paths.h"
#include "CSVLogIO.h"
#include "Library.h"
#include "LoggedFiles.h"

#include <QDir>
#include <QFileInfo>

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

// Rows of the library log that the master log may lack are looked for among this many last rows:
// a crash between the two appends leaves only the newest row out, and a few more cover a run of
// crashes.
constexpr int kMendRows = 16;

bool masterFolderExists()
{
    return QFileInfo(QFileInfo(masterLogPath()).absolutePath()).isDir();
}

// Whether the master log (as `masterBytes`) holds the library log's row `line`: a row with the
// same video id naming the same file, or, for a row without an id, the same line.
bool masterHolds(const QByteArray &masterBytes, const QByteArray &line)
{
    const auto text = detail::decodeUtf8(line);
    if (!text)
        return true; // never copied: a rewrite could not decode it either
    const QStringList fields = parseRow(text->trimmed());
    const QString key = detail::rowVideoId(fields);
    if (key.isEmpty())
        return masterBytes.startsWith(line + '\n') || masterBytes.contains('\n' + line + '\n');
    // The name as stored: findLoggedRow also matches it unguarded, which is how both logs hold it.
    const QString filename = fields.value(columnIndex(Column::Filename)).trimmed();
    return detail::findLoggedRow(masterBytes, key, filename).has_value();
}

// Appends to the master log those of `lines` (library-log rows without line feeds) that it lacks.
// The caller holds lock(); returns how many were added.
int mendMaster(const QList<QByteArray> &lines)
{
    if (lines.isEmpty() || !masterFolderExists())
        return 0;
    const QString master = masterLogPath();
    const detail::LogFileLock fileLock(master);
    if (!fileLock.acquired())
        return 0;
    const QByteArray masterBytes = detail::readBytes(master).value_or(QByteArray());
    QByteArray missing;
    int count = 0;
    for (const QByteArray &line : lines) {
        if (!masterHolds(masterBytes, line)) {
            missing += line + '\n';
            ++count;
        }
    }
    if (count == 0 || detail::appendRows(master, missing, detail::masterLogMode) != detail::AppendOutcome::Written)
        return 0;
    return count;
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
        mendMaster({*row});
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
    // The library log is the record; a master log that misses the row is mended later.
    if (masterFolderExists()) {
        const detail::LogFileLock masterLock(masterLogPath());
        if (masterLock.acquired())
            detail::appendRows(masterLogPath(), line, detail::masterLogMode);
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

LogOutcome log(const QString &handle, const QString &displayName, const QString &title,
               const QString &url, const QString &uploadDate, const QString &videoId,
               const QString &filename, const QString &tag, const QString &sha256)
{
    return logIn(Library::current().folder(), handle, displayName, title, url, uploadDate, videoId,
                 filename, tag, sha256);
}

LogOutcome logIn(const QString &libraryFolder, const QString &handle, const QString &displayName,
                 const QString &title, const QString &url, const QString &uploadDate,
                 const QString &videoId, const QString &filename, const QString &tag,
                 const QString &sha256)
{
    LogOutcome outcome = LogOutcome::Failed;
    {
        QMutexLocker guard(&lock());
        outcome = appendRow(libraryFolder, {detail::storedNow(), handle, displayName, title, url,
                                            uploadDate, videoId, filename, tag, sha256});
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
    const auto bytes = detail::readBytes(logPath);
    if (!bytes)
        return 0;
    QList<QByteArray> lines = bytes->split('\n');
    lines.removeLast(); // empty after the final line feed, or a row cut short
    QList<QByteArray> last;
    for (qsizetype i = lines.size() - 1; i >= 1 && last.size() < kMendRows; --i) {
        if (!lines.at(i).trimmed().isEmpty())
            last.prepend(lines.at(i));
    }
    return mendMaster(last);
}

void ensureReadme(const QString &folder)
{
    const QString path = folder + u'/' + readmeFileName;
    if (QFileInfo::exists(path))
        return;
    detail::writeAtomically(path, readmeText().toUtf8());
}

} // namespace CSVLogger
