/*
 * Works out where yt-dlp and ffmpeg live and which copy to run. Fixed system paths hang off a root
 * that can be replaced at run time, shared under a mutex, while the managed copies sit in the app
 * data folder. The resolvers test these candidates on disk at each call and keep no result, so a
 * tool added or removed shows up on the next call. The installed checks and the source kind build
 * on them.
 */
#include "BinaryManager.h"

#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &rootMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &rootStorage()
{
    static QString root;
    return root;
}

const QString kManagedEngine = QStringLiteral("yt-dlp");
const QString kManagedFFmpeg = QStringLiteral("ffmpeg");

} // namespace

// Recomputed on every use rather than kept: the folder follows the home the process runs with.
QString BinaryManager::binDir()
{
    return Paths::appDataFolder() + QStringLiteral("/bin");
}

QString BinaryManager::hashDir()
{
    return Paths::appDataFolder() + QStringLiteral("/hashes");
}

QString BinaryManager::managedYtdlpPath()
{
    return binDir() + QLatin1Char('/') + kManagedEngine;
}

QString BinaryManager::managedFFmpegPath()
{
    return binDir() + QLatin1Char('/') + kManagedFFmpeg;
}

void BinaryManager::setSystemRoot(const QString &root)
{
    QMutexLocker lock(&rootMutex());
    rootStorage() = root;
}

QString BinaryManager::systemRoot()
{
    // Returns a copy made under the lock, so callers can go on using it while another thread sets
    // a new root.
    QMutexLocker lock(&rootMutex());
    return rootStorage();
}

QString BinaryManager::systemYtdlpPath()
{
    return systemRoot() + QStringLiteral("/usr/bin/yt-dlp");
}

QStringList BinaryManager::systemFFmpegPaths()
{
    const QString root = systemRoot();
    return {root + QStringLiteral("/usr/bin/ffmpeg"), root + QStringLiteral("/usr/local/bin/ffmpeg")};
}

bool BinaryManager::isExecutableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    // A directory usually has its execute bit set too, hence the isFile() test.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The system's ffmpeg wins over the managed one; empty when neither can be run.
QString BinaryManager::resolvedFFmpegPath()
{
    for (const QString &path : systemFFmpegPaths()) {
        if (isExecutableFile(path))
            return path;
    }
    const QString managed = managedFFmpegPath();
    return isExecutableFile(managed) ? managed : QString();
}

QString BinaryManager::resolvedYtdlpPath()
{
    // The reverse of ffmpeg's order: the managed engine comes before the system's.
    for (const QString &path : {managedYtdlpPath(), systemYtdlpPath()}) {
        if (isExecutableFile(path))
            return path;
    }
    return {};
}

QString BinaryManager::ffmpegToRun(const QString &given)
{
    // A given path is returned unchecked. Without one the answer is never empty: the managed path
    // stands in even when no file is there, so callers must still test it.
    if (!given.isEmpty())
        return given;
    const QString resolved = resolvedFFmpegPath();
    return resolved.isEmpty() ? managedFFmpegPath() : resolved;
}

bool BinaryManager::isSystemFFmpegPath(const QString &path)
{
    const QString root = systemRoot();
    // Compares text only and follows no links. With the root "/tmp/r",
    // "/tmp/r/usr/local/opt/ffmpeg" counts as system, but "/tmp/r/usr/bin/other" does not.
    return systemFFmpegPaths().contains(path) || path.startsWith(root + QStringLiteral("/usr/local/"));
}

FFmpegSourceKind BinaryManager::ffmpegSourceKind(const QString &path)
{
    if (path.isEmpty())
        return FFmpegSourceKind::NotFound;
    if (path == managedFFmpegPath())
        return FFmpegSourceKind::Managed;
    if (isSystemFFmpegPath(path))
        return FFmpegSourceKind::System;
    return FFmpegSourceKind::External;
}

bool BinaryManager::ffmpegInstalled()
{
    return isExecutableFile(ffmpegToRun());
}

bool BinaryManager::binariesInstalled()
{
    return !resolvedYtdlpPath().isEmpty() && ffmpegInstalled();
}

QDateTime BinaryManager::binaryModifiedDate(const QString &path)
{
    const QFileInfo info(path);
    // A missing file gives an invalid date.
    return info.exists() ? info.lastModified() : QDateTime();
}
