#include "core/libraryfolder/LibraryMove.h"

#include "core/base/AtomicFile.h"
#include "core/base/FileBytes.h"
#include "core/base/Paths.h"
#include "core/records/Library.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QUuid>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LibraryMove {

namespace {

enum class RenameResult { Done, Exists, OtherDevice, Failed };

// Why the last copy of this thread failed (an errno), for the move's report.
thread_local int t_copyError = 0;

bool failedWith(int error)
{
    if (t_copyError == 0)
        t_copyError = error;
    return false;
}

// rename(2) that refuses to replace: plain rename() silently overwrites a file of the same name.
RenameResult renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return RenameResult::Done;
    if (errno == EEXIST)
        return RenameResult::Exists;
    if (errno == EXDEV)
        return RenameResult::OtherDevice;
    if (errno != EINVAL && errno != ENOSYS)
        return RenameResult::Failed;
    // A file system without the flag: test, then rename (the window between is ours alone in
    // practice, the folder being new to the library).
    struct stat st;
    if (::lstat(target.constData(), &st) == 0)
        return RenameResult::Exists;
    if (::rename(source.constData(), target.constData()) == 0)
        return RenameResult::Done;
    return errno == EXDEV ? RenameResult::OtherDevice : RenameResult::Failed;
}

// The bytes of one regular file into a new file (which must not exist), in the kernel where it can:
// no temporary of its own, since the whole entry is already staged under a hidden name.
bool copyFile(const QByteArray &source, const QByteArray &target)
{
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        failedWith(errno);
        ::close(in);
        return false;
    }
    const int error = FileBytes::copyToEnd(in, out);
    const bool ok = error == 0 || failedWith(error);
    ::close(in);
    const bool closed = ::close(out) == 0 || failedWith(errno);
    return closed && ok;
}

bool copyTimes(const QByteArray &target, const struct stat &st)
{
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return ::utimensat(AT_FDCWD, target.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Copies `from` to `to` (which must not exist), checking each file's size against the source's.
bool copyTree(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat st;
    if (::lstat(source.constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode)) {
        QByteArray buffer(PATH_MAX, '\0');
        const ssize_t n = ::readlink(source.constData(), buffer.data(), size_t(buffer.size()));
        if (n < 0 || n >= buffer.size())
            return false;
        buffer.truncate(n);
        return ::symlink(buffer.constData(), target.constData()) == 0;
    }
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(target.constData(), 0700) != 0)
            return failedWith(errno);
        const QDir dir(from);
        const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (!dir.exists() || !dir.isReadable())
            return false;
        for (const QString &name : names) {
            if (!copyTree(from + u'/' + name, to + u'/' + name))
                return false;
        }
        ::chmod(target.constData(), st.st_mode & 07777);
        copyTimes(target, st);
        return true;
    }
    if (!S_ISREG(st.st_mode))
        return false; // sockets, devices, pipes: not library content, and not copyable as such
    if (!copyFile(source, target))
        return false;
    struct stat copied;
    if (::lstat(target.constData(), &copied) != 0 || copied.st_size != st.st_size)
        return false;
    ::chmod(target.constData(), st.st_mode & 07777);
    copyTimes(target, st);
    return true;
}

bool removeTree(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// Flushes the file system that holds `folder`: copies written there are on the disk once it
// returns, so an original may go without a power cut losing both.
bool syncFileSystemOf(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

// Across file systems: a hidden copy beside the target, checked, then renamed into place. The
// original is left to the caller, which removes it only once the copy has reached the disk.
bool copyAcrossDevices(const QString &from, const QString &to)
{
    const QFileInfo target(to);
    const QString staging = target.absolutePath() + QStringLiteral("/.") + target.fileName()
        + QStringLiteral(".moving-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    if (!copyTree(from, staging)) {
        removeTree(staging);
        return false;
    }
    if (renameNoReplace(staging, to) != RenameResult::Done) {
        removeTree(staging);
        return false;
    }
    return true;
}

enum class Moved { No, Renamed, Copied };

Moved moveOrCopy(const QString &from, const QString &to, QString *why = nullptr)
{
    t_copyError = 0;
    switch (renameNoReplace(from, to)) {
    case RenameResult::Done:
        return Moved::Renamed;
    case RenameResult::OtherDevice:
        if (copyAcrossDevices(from, to))
            return Moved::Copied;
        if (why)
            *why = t_copyError == ENOSPC || t_copyError == EDQUOT
                ? QStringLiteral("no space left on the new drive")
                : t_copyError != 0 ? QString::fromLocal8Bit(std::strerror(t_copyError)).toLower()
                                   : QStringLiteral("it could not be copied");
        return Moved::No;
    case RenameResult::Exists:
        if (why)
            *why = QStringLiteral("the new folder already holds that name");
        return Moved::No;
    case RenameResult::Failed:
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno)).toLower();
        break;
    }
    return Moved::No;
}

// One entry of the move, counted in `result`; the original of a copy is left for
// removeCopiedOriginals.
void moveInto(const QString &from, const QString &to, const QString &name, Result &result, QStringList &copiedOriginals)
{
    QString why;
    const Moved moved = moveOrCopy(from, to, &why);
    if (moved == Moved::Copied)
        copiedOriginals.append(from);
    if (moved != Moved::No)
        ++result.moved;
    else
        result.notMoved.append(name + QStringLiteral(" (") + why + u')');
}

// The originals of copies that stand complete in the new folder. One flush for them all, since a
// flush per file would cost a disk round trip each; if the flush fails they stay, as duplicates.
void removeCopiedOriginals(const QStringList &originals, const QString &newFolder)
{
    if (originals.isEmpty() || !syncFileSystemOf(newFolder))
        return;
    for (const QString &original : originals)
        removeTree(original);
}

bool isSameOrInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

// Whether anything, a dangling link included, stands at `path`.
bool standsAt(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// "a, b, c, d, e and 3 more".
QString namedList(const QStringList &names)
{
    constexpr qsizetype named = 5;
    QString text = names.mid(0, named).join(QStringLiteral(", "));
    if (names.size() > named)
        text += QStringLiteral(" and %1 more").arg(names.size() - named);
    return text;
}

// What a move is about to do: from where to where, the entries it moves, and those of their
// names the new folder already held (which it never replaces, so they are not its copies).
struct Journal
{
    QString from;
    QString to;
    QStringList names;
    QStringList clashes;
};

bool writeJournal(const Journal &journal)
{
    const QString path = journalPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QJsonObject object{{QStringLiteral("from"), journal.from},
                             {QStringLiteral("to"), journal.to},
                             {QStringLiteral("names"), QJsonArray::fromStringList(journal.names)},
                             {QStringLiteral("clashes"), QJsonArray::fromStringList(journal.clashes)},
                             {QStringLiteral("started"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    return AtomicFile::write(path, QJsonDocument(object).toJson(QJsonDocument::Compact),
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList stringsOf(const QJsonValue &value)
{
    QStringList strings;
    for (const QJsonValue &item : value.toArray())
        strings.append(item.toString());
    return strings;
}

std::optional<Journal> readJournal(bool *found)
{
    QFile file(journalPath());
    *found = file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    Journal journal{object.value(QStringLiteral("from")).toString(), object.value(QStringLiteral("to")).toString(),
                    stringsOf(object.value(QStringLiteral("names"))), stringsOf(object.value(QStringLiteral("clashes")))};
    if (journal.from.isEmpty() || journal.to.isEmpty() || journal.names.contains(QString()))
        return std::nullopt;
    for (const QString &name : std::as_const(journal.names)) {
        if (name.contains(u'/') || name == QStringLiteral("..") || name == QStringLiteral("."))
            return std::nullopt;
    }
    return journal;
}

void removeJournal()
{
    QFile::remove(journalPath());
}

// The hidden copies a kill left unfinished beside the entries of the new folder.
void removeUnfinishedCopies(const Journal &journal)
{
    const QStringList hidden = QDir(journal.to).entryList({QStringLiteral(".*.moving-*")},
                                                          QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString &copy : hidden) {
        const QString name = copy.mid(1, copy.lastIndexOf(QStringLiteral(".moving-")) - 1);
        if (journal.names.contains(name))
            removeTree(journal.to + u'/' + copy);
    }
}

} // namespace

QString statusText(const Result &result)
{
    switch (result.outcome) {
    case Outcome::DownloadRunning:
        return QStringLiteral("move failed: a download is running");
    case Outcome::Failed:
        return QStringLiteral("move failed");
    case Outcome::Moved:
        break;
    }
    if (result.moved == result.total)
        return QStringLiteral("moved %1 files").arg(result.total);
    QString text = QStringLiteral("moved %1 of %2 files").arg(result.moved).arg(result.total);
    if (result.notMoved.isEmpty())
        return text;
    return text + QStringLiteral("; left in the old folder: ") + namedList(result.notMoved);
}

bool moveEntry(const QString &from, const QString &to)
{
    const Moved moved = moveOrCopy(from, to);
    if (moved == Moved::Copied)
        removeCopiedOriginals({from}, QFileInfo(to).absolutePath());
    return moved != Moved::No;
}

Result run(Library &library, const QString &newFolder, const std::function<bool()> &downloadRunning,
           const std::function<void(int moved, int total)> &progress)
{
    Result result;
    const QString target = QDir::cleanPath(QFileInfo(newFolder).absoluteFilePath());
    if (!QDir().mkpath(target))
        return result;

    QStringList names;
    QString old;
    QStringList copiedOriginals;
    {
        QMutexLocker guard(&library.log().lock());
        if (downloadRunning && downloadRunning()) {
            result.outcome = Outcome::DownloadRunning;
            return result;
        }
        old = QDir::cleanPath(QFileInfo(library.folder()).absoluteFilePath());
        const QDir oldDir(old);
        if (!oldDir.exists() || !oldDir.isReadable())
            return result;
        names = oldDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::NoSort);
        result.total = int(names.size());

        // Recorded before anything moves: a kill from here on is finished or undone at the next
        // start. Without the record nothing moves, since a kill would leave the library split.
        QStringList clashes;
        for (const QString &name : std::as_const(names)) {
            if (standsAt(target + u'/' + name))
                clashes.append(name);
        }
        if (!writeJournal({old, target, names, clashes}))
            return result;
        if (progress)
            progress(0, result.total);

        const QString dataName = Library::dataFolderName;
        if (names.contains(dataName)) {
            if (!moveEntry(old + u'/' + dataName, target + u'/' + dataName)) {
                removeJournal();
                return result;
            }
            ++result.moved;
            names.removeOne(dataName);
            if (progress)
                progress(result.moved, result.total);
        }
        // Before the lock goes: the next row logged lands beside the log that just moved.
        library.storeFolder(target);
        result.outcome = Outcome::Moved;
    }

    for (const QString &name : std::as_const(names)) {
        const QString from = old + u'/' + name;
        // The new folder inside the old one stays where it is (it cannot go into itself).
        if (isSameOrInside(target, from))
            continue;
        moveInto(from, target + u'/' + name, name, result, copiedOriginals);
        if (progress)
            progress(result.moved, result.total);
    }
    removeCopiedOriginals(copiedOriginals, target);
    removeJournal();
    return result;
}

QString journalPath()
{
    return Paths::appDataFolder() + QStringLiteral("/library_move.json");
}

std::optional<QString> resumeInterrupted(Library &library)
{
    bool found = false;
    const std::optional<Journal> journal = readJournal(&found);
    if (!journal) {
        if (found)
            removeJournal();
        return std::nullopt;
    }
    const QString from = journal->from;
    const QString to = journal->to;
    const QString intro = QStringLiteral("Corvantis ended while it moved the library folder from \u201c%1\u201d to "
                                         "\u201c%2\u201d.\n\n").arg(from, to);
    removeUnfinishedCopies(*journal);

    // The record of the library moves first and decides: until it stands in the new folder, no
    // other entry has moved and the old folder is still the library.
    const QString dataName = Library::dataFolderName;
    const bool recordMoved = !journal->names.contains(dataName)
        || (!standsAt(from + u'/' + dataName) && standsAt(to + u'/' + dataName));
    if (!recordMoved) {
        // Both stand only when a copy across drives was complete and its original not yet gone.
        if (!journal->clashes.contains(dataName) && standsAt(from + u'/' + dataName) && standsAt(to + u'/' + dataName))
            removeTree(to + u'/' + dataName);
        removeJournal();
        return intro + QStringLiteral("No file had moved yet, so the move was undone: every file is still in "
                                      "\u201c%1\u201d, which is still the library folder.").arg(from);
    }

    if (QDir::cleanPath(QFileInfo(library.folder()).absoluteFilePath()) != to)
        library.setFolder(to);
    Result result;
    result.total = int(journal->names.size());
    QStringList copiedOriginals;
    QStringList missing;
    for (const QString &name : journal->names) {
        const QString source = from + u'/' + name;
        const QString target = to + u'/' + name;
        if (isSameOrInside(to, source))
            continue;
        const bool there = standsAt(target);
        if (!standsAt(source)) {
            if (there)
                ++result.moved;
            else
                missing.append(name);
            continue;
        }
        if (there) {
            if (journal->clashes.contains(name)) {
                result.notMoved.append(name + QStringLiteral(" (the new folder already holds that name)"));
            } else {
                // A copy across drives, whole in the new folder; its original had not yet gone.
                copiedOriginals.append(source);
                ++result.moved;
            }
            continue;
        }
        moveInto(source, target, name, result, copiedOriginals);
    }
    removeCopiedOriginals(copiedOriginals, to);
    removeJournal();

    QString text = intro + QStringLiteral("The move has now been finished: ");
    if (result.notMoved.isEmpty() && missing.isEmpty())
        text += QStringLiteral("all %1 files are in \u201c%2\u201d").arg(result.total).arg(to);
    else
        text += QStringLiteral("%1 of %2 files are in \u201c%3\u201d").arg(result.moved).arg(result.total).arg(to);
    text += QStringLiteral(", the library folder.");
    if (!result.notMoved.isEmpty())
        text += QStringLiteral(" Left in \u201c%1\u201d: %2.").arg(from, namedList(result.notMoved));
    if (!missing.isEmpty())
        text += QStringLiteral(" No longer in either folder: %1.").arg(namedList(missing));
    return text;
}

} // namespace LibraryMove
