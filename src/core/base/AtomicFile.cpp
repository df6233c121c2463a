#include "core/base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

// The process's umask without changing it (umask() can only be read by setting it, which would
// race with other threads creating files).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask & 0777);
            }
        }
    }
    return 022;
}

QString describe(const char *what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
}

bool fail(QString *errorString, const char *what, int error)
{
    if (errorString)
        *errorString = describe(what, error);
    return false;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

unsigned modeBits(QFileDevice::Permissions p)
{
    const auto bits = static_cast<unsigned>(p.toInt());
    return (((bits >> 12) & 7u) << 6) | (((bits >> 4) & 7u) << 3) | (bits & 7u);
}

namespace {

bool replace(const QString &path, QByteArrayView bytes, std::optional<QFileDevice::Permissions> permissions,
             QString *errorString, bool durable)
{
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty())
            target = resolved;
    }
    const QFileInfo targetInfo(target);
    const QByteArray targetName = QFile::encodeName(targetInfo.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());

    mode_t mode = 0;
    struct stat existing {};
    if (permissions)
        mode = static_cast<mode_t>(modeBits(*permissions));
    else if (::stat(targetName.constData(), &existing) == 0)
        mode = existing.st_mode & 07777;
    else
        mode = 0666 & ~currentUmask();

    QByteArray temporary = folder + "/." + QFile::encodeName(targetInfo.fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errorString, "cannot create a temporary file", errno);

    const auto abandon = [&](const char *what) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return fail(errorString, what, error);
    };
    if (::fchmod(fd, mode) != 0)
        return abandon("cannot set permissions");
    if (!writeAll(fd, bytes))
        return abandon("cannot write");
    if (durable && ::fsync(fd) != 0)
        return abandon("cannot flush to disk");
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return fail(errorString, "cannot close", error);
    }
    if (::rename(temporary.constData(), targetName.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return fail(errorString, "cannot replace the file", error);
    }
    if (!durable)
        return true;
    // The rename is only durable once the folder's entry is on disk. The new contents are in place
    // by now, so a folder that cannot be synced does not make the write a failure.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace

bool write(const QString &path, QByteArrayView bytes, std::optional<QFileDevice::Permissions> permissions,
           QString *errorString)
{
    return replace(path, bytes, permissions, errorString, true);
}

bool writeUnsynced(const QString &path, QByteArrayView bytes, QString *errorString)
{
    return replace(path, bytes, std::nullopt, errorString, false);
}

int removeLeftovers(const QString &path)
{
    const QFileInfo link(path);
    const QFileInfo target(link.isSymLink() ? link.symLinkTarget() : link.absoluteFilePath());
    QDir folder(target.absolutePath());
    // mkostemp's six characters after the name, as write() names its temporary file.
    const QString pattern = QLatin1Char('.') + target.fileName() + QStringLiteral(".??????");
    int removed = 0;
    for (const QString &name : folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (folder.remove(name))
            ++removed;
    }
    return removed;
}

} // namespace AtomicFile
