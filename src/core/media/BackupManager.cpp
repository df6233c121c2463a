#include "core/media/BackupManager.h"

#include "core/base/AtomicFile.h"
#include "core/base/FileBytes.h"
#include "core/base/FileLock.h"
#include "core/base/Paths.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *partialSuffix = ".partial";
const QString storeFileName = QStringLiteral("Corvantis_origins.json");
// The log holds the user's whole history: its copies are as private as the log itself.
constexpr QFileDevice::Permissions privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// A backup as it lies in the backup folder: a regular file there, never a link to a file
// elsewhere (the log would become a copy of it), nor a FIFO or device that would block or never end.
std::optional<QByteArray> readBackupBytes(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    QFile file;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return file.readAll();
}

// White space as QByteArray::trimmed() knows it; bytes of a UTF-8 sequence are never blank.
constexpr bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Counts the lines that hold more than blanks (a header and its data rows) over bytes given in
// pieces. No line is copied: the restore sheet counts every backup whole, and a long log has many rows.
class FilledLines
{
public:
    void add(QByteArrayView bytes)
    {
        for (const char c : bytes) {
            if (c == '\n') {
                m_count += m_filled ? 1 : 0;
                m_filled = false;
            } else if (!m_filled && !isBlank(c)) {
                m_filled = true;
            }
        }
    }
    qsizetype count() const { return m_count + (m_filled ? 1 : 0); }

private:
    qsizetype m_count = 0;
    bool m_filled = false;
};

qsizetype filledLines(QByteArrayView bytes)
{
    FilledLines lines;
    lines.add(bytes);
    return lines.count();
}

// Whether the open file holds a header and at least one data row: read only as far as the row.
bool holdsDataRow(int fd)
{
    FilledLines lines;
    char buffer[64 * 1024];
    off_t offset = 0;
    while (lines.count() < 2) {
        const ssize_t read = ::pread(fd, buffer, sizeof buffer, offset);
        if (read <= 0)
            return false;
        lines.add(QByteArrayView(buffer, read));
        offset += read;
    }
    return true;
}

// Where a backup is written until it is whole: a hidden name beside its own, which no listing
// offers and no pruning counts.
QString partialPath(const QString &path)
{
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName() + QLatin1String(partialSuffix);
}

// Writes a new backup at `path`, which must not exist yet, with what `fill` writes into the open
// file: under partialPath(), synced, and only then linked under its own name, which never
// replaces a backup already there. A backup is so whole or absent, whenever the program is killed.
bool writeWhole(const QString &path, mode_t mode, const std::function<bool(int fd)> &fill)
{
    const QByteArray partial = QFile::encodeName(partialPath(path));
    ::unlink(partial.constData()); // what a killed run left
    const int fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool written = fill(fd) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    const bool linked = written && closed && ::link(partial.constData(), QFile::encodeName(path).constData()) == 0;
    ::unlink(partial.constData());
    if (linked) {
        const int folder = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return linked;
}

// Copies the open file's bytes as they are into a new backup at `path`.
void copyNew(int from, const QString &path, mode_t mode)
{
    writeWhole(path, mode, [from](int to) { return FileBytes::copyToEnd(from, to) == 0; });
}

// Writes a backup that must not replace one already there.
void writeNew(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    writeWhole(path, AtomicFile::modeBits(permissions), [&bytes](int to) {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t wrote = ::write(to, bytes.constData() + done, size_t(bytes.size() - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return false;
            done += wrote;
        }
        return true;
    });
}

// Removes the partial backups that a killed run left in `folder`.
void removePartials(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral(".*") + QLatin1String(partialSuffix)},
                                             QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

// Whether `bytes` begin with a download log's header line (its first column "download_date" and a
// "video_id" column): what may become the log. Rows after it may hold any bytes.
bool isDownloadLog(const QByteArray &bytes)
{
    QByteArray first = bytes.left(bytes.indexOf('\n'));
    if (first.startsWith("\xEF\xBB\xBF"))
        first.remove(0, 3);
    QStringList columns = CSVLogger::parseCSVLine(QString::fromUtf8(first.trimmed()));
    for (QString &column : columns)
        column = column.trimmed();
    return columns.value(0) == QLatin1String("download_date") && columns.contains(QLatin1String("video_id"));
}

// Copies the log's bytes as they are, under its lock, when it holds at least one data row; a log
// that is only its header is never backed up. The caller holds the log's lock. The launch backup
// runs before the window shows: the log is neither read whole nor decoded for it.
bool copyLogLocked(const QString &logPath, const QString &target)
{
    const FileLock fileLock(logPath);
    if (!fileLock.acquired())
        return false;
    const int from = ::open(QFile::encodeName(logPath).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    const bool copied = holdsDataRow(from);
    if (copied) {
        QDir().mkpath(QFileInfo(target).absolutePath());
        copyNew(from, target, S_IRUSR | S_IWUSR);
    }
    ::close(from);
    return copied;
}

// Keeps the log a restore is about to replace: any log with more than a header, readable as text
// or not. False when such a log could not be kept, so the restore does not go on without it. A
// copy already under the name (a second restore within the same second) serves when it holds the
// same bytes. The caller holds the log's lock.
bool backUpReplacedLog(const QString &logPath, const QString &target)
{
    if (!QFileInfo::exists(logPath))
        return true;
    const std::optional<QByteArray> bytes = readBytes(logPath);
    if (!bytes)
        return false;
    if (filledLines(*bytes) < 2)
        return true;
    if (QFileInfo::exists(target))
        return readBytes(target) == bytes;
    QDir().mkpath(QFileInfo(target).absolutePath());
    writeNew(target, *bytes, privateMode);
    return readBytes(target) == bytes;
}

void copyStore(const QString &storePath, const QString &target)
{
    if (!QFileInfo::exists(storePath))
        return;
    // The store's own writers take this lock, so no half-appended event is copied.
    const FileLock fileLock(storePath);
    if (!fileLock.acquired())
        return;
    if (const std::optional<QByteArray> bytes = readBytes(storePath))
        writeNew(target, *bytes, QFile::permissions(storePath));
}

QString backupName(QLatin1String prefix, const QDateTime &now, QLatin1String suffix)
{
    return prefix + now.toString(BackupManager::stampFormat) + suffix;
}

QStringList namesBetween(const QStringList &names, QLatin1String prefix, QLatin1String suffix)
{
    QStringList matching;
    for (const QString &name : names) {
        if (name.startsWith(prefix) && name.endsWith(suffix))
            matching.append(name);
    }
    return matching;
}

} // namespace

namespace BackupManager {

QString backupDir()
{
    return Paths::appDataFolder() + QStringLiteral("/backups");
}

void backupOnLaunch(Library &library, const QDateTime &now)
{
    const QString folder = backupDir();
    removePartials(folder);
    const QString logPath = library.logPath();
    if (!QFileInfo::exists(logPath))
        return;
    {
        QMutexLocker guard(&library.log().lock());
        if (!copyLogLocked(logPath, folder + u'/' + backupName(logBackupPrefix, now, logBackupSuffix)))
            return;
    }
    copyStore(library.dataFolder() + u'/' + storeFileName,
              folder + u'/' + backupName(storeBackupPrefix, now, storeBackupSuffix));

    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    tieredPrune(namesBetween(names, logBackupPrefix, logBackupSuffix), logBackupPrefix, logBackupSuffix, folder, now);
    tieredPrune(namesBetween(names, storeBackupPrefix, storeBackupSuffix), storeBackupPrefix, storeBackupSuffix,
                folder, now);
}

QList<Backup> availableBackups()
{
    const QDir dir(backupDir());
    if (!dir.exists())
        return {};
    QStringList names = namesBetween(dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks),
                                     logBackupPrefix, logBackupSuffix);
    std::sort(names.begin(), names.end(), std::greater<>());
    QList<Backup> backups;
    for (const QString &name : std::as_const(names)) {
        Backup backup;
        backup.filename = name;
        const std::optional<QByteArray> bytes = readBackupBytes(dir.filePath(name));
        // A last row cut short is no row (and the restore refuses such a file).
        if (bytes && isDownloadLog(*bytes))
            backup.rows = std::max<qsizetype>(filledLines(QByteArrayView(*bytes).first(CSVLogger::countedLength(*bytes))) - 1, 0);
        QString stamp = name;
        stamp.remove(logBackupPrefix);
        stamp.remove(logBackupSuffix);
        const QDateTime time = QDateTime::fromString(stamp, stampFormat);
        backup.date = time.isValid() ? QLocale().toString(time, QStringLiteral("MMM d, yyyy 'at' h:mm AP")) : stamp;
        backups.append(backup);
    }
    return backups;
}

bool restore(Library &library, const QString &filename, const QDateTime &now)
{
    // Only a log backup lying in the backup folder may become the log: not a store backup, and
    // nothing a path would reach elsewhere.
    if (filename.contains(u'/') || !filename.startsWith(logBackupPrefix) || !filename.endsWith(logBackupSuffix))
        return false;
    const std::optional<QByteArray> bytes = readBackupBytes(backupDir() + u'/' + filename);
    // A file whose last line is not whole was cut short: it would put a row cut short in place of
    // the log's whole ones.
    if (!bytes || !isDownloadLog(*bytes) || CSVLogger::countedLength(*bytes) != bytes->size())
        return false; // the log stays as it is, and with it every row

    const QString logPath = library.logPath();
    {
        QMutexLocker guard(&library.log().lock());
        // The folder first, so that the other copies of the program see the lock even when no
        // log exists yet.
        QDir().mkpath(library.dataFolder());
        const FileLock fileLock(logPath);
        if (!fileLock.acquired())
            return false;
        // Rows logged since the last backup would otherwise be gone for good, and a wrong pick
        // could not be undone.
        if (!backUpReplacedLog(logPath, backupDir() + u'/' + backupName(logBackupPrefix, now, logBackupSuffix)))
            return false;
        if (!AtomicFile::write(logPath, *bytes, privateMode))
            return false;
    }
    library.noteLogChanged();
    return true;
}

} // namespace BackupManager
