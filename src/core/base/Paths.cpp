#include "core/base/Paths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// A real folder (not a link to one) that this user owns and no one else may enter.
bool isOwnPrivateFolder(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status = {};
    const bool own = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
    ::close(fd);
    return own;
}

} // namespace

namespace Paths {

QString appDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Corvantis");
}

QString privateTempFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    QDir().mkpath(base);
    const QString folder = base + QStringLiteral("/Corvantis");
    const QByteArray encoded = QFile::encodeName(folder);
    // A folder made just now may have lost bits to the umask; one found here keeps its mode.
    if (::mkdir(encoded.constData(), 0700) == 0)
        ::chmod(encoded.constData(), 0700);
    if (isOwnPrivateFolder(encoded))
        return folder;

    // Someone else's folder, a link or a loose mode: whatever it holds could reach the socket
    // and the pages kept here. This process keeps one fresh folder beside it instead.
    static QMutex mutex;
    static QHash<QString, QString> replacements;
    const QMutexLocker locker(&mutex);
    const QString kept = replacements.value(folder);
    if (!kept.isEmpty() && isOwnPrivateFolder(QFile::encodeName(kept)))
        return kept;
    QByteArray pattern = encoded + "-XXXXXX";
    // Without a folder of its own the process gets none: the socket, the pages and the timeline
    // kept here are then not made at all, rather than put where someone else could reach them.
    if (!::mkdtemp(pattern.data()))
        return {};
    ::chmod(pattern.constData(), 0700);
    if (!isOwnPrivateFolder(pattern))
        return {};
    const QString fresh = QFile::decodeName(pattern);
    replacements.insert(folder, fresh);
    return fresh;
}

} // namespace Paths
