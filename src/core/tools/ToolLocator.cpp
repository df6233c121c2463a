#include "ToolLocator.h"

#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

const QString kManagedEngine = QStringLiteral("yt-dlp");
const QString kManagedFFmpeg = QStringLiteral("ffmpeg");

// Where the application installed its locator; none before start-up, in tests and after the
// application object has gone.
std::atomic<ToolLocator *> g_installed{nullptr};

} // namespace

ToolLocator::ToolLocator(const QString &systemRoot)
    : m_systemRoot(systemRoot)
{
}

ToolLocator &ToolLocator::process()
{
    if (ToolLocator *installed = g_installed.load())
        return *installed;
    static ToolLocator fallback;
    return fallback;
}

void ToolLocator::installForProcess(ToolLocator *locator)
{
    g_installed.store(locator);
}

// Recomputed on every use rather than kept: the folder follows the home the process runs with.
QString ToolLocator::binDir()
{
    return Paths::appDataFolder() + QStringLiteral("/bin");
}

QString ToolLocator::hashDir()
{
    return Paths::appDataFolder() + QStringLiteral("/hashes");
}

QString ToolLocator::managedYtdlpPath()
{
    return binDir() + QLatin1Char('/') + kManagedEngine;
}

QString ToolLocator::managedFFmpegPath()
{
    return binDir() + QLatin1Char('/') + kManagedFFmpeg;
}

void ToolLocator::setSystemRoot(const QString &root)
{
    QMutexLocker lock(&m_rootMutex);
    m_systemRoot = root;
}

QString ToolLocator::systemRoot() const
{
    QMutexLocker lock(&m_rootMutex);
    return m_systemRoot;
}

QString ToolLocator::systemYtdlpPath() const
{
    return systemRoot() + QStringLiteral("/usr/bin/yt-dlp");
}

QStringList ToolLocator::systemFFmpegPaths() const
{
    const QString root = systemRoot();
    return {root + QStringLiteral("/usr/bin/ffmpeg"), root + QStringLiteral("/usr/local/bin/ffmpeg")};
}

bool ToolLocator::isExecutableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString ToolLocator::resolvedFFmpegPath() const
{
    for (const QString &path : systemFFmpegPaths()) {
        if (isExecutableFile(path))
            return path;
    }
    const QString managed = managedFFmpegPath();
    return isExecutableFile(managed) ? managed : QString();
}

QString ToolLocator::resolvedYtdlpPath() const
{
    for (const QString &path : {managedYtdlpPath(), systemYtdlpPath()}) {
        if (isExecutableFile(path))
            return path;
    }
    return {};
}

QString ToolLocator::ffprobePath(const QString &ffmpegPath)
{
    return QFileInfo(ffmpegPath).dir().filePath(QStringLiteral("ffprobe"));
}

QString ToolLocator::ffmpegToRun(const QString &given) const
{
    if (!given.isEmpty())
        return given;
    const QString resolved = resolvedFFmpegPath();
    return resolved.isEmpty() ? managedFFmpegPath() : resolved;
}

bool ToolLocator::isSystemFFmpegPath(const QString &path) const
{
    const QString root = systemRoot();
    return systemFFmpegPaths().contains(path) || path.startsWith(root + QStringLiteral("/usr/local/"));
}

FFmpegSourceKind ToolLocator::ffmpegSourceKind(const QString &path) const
{
    if (path.isEmpty())
        return FFmpegSourceKind::NotFound;
    if (path == managedFFmpegPath())
        return FFmpegSourceKind::Managed;
    if (isSystemFFmpegPath(path))
        return FFmpegSourceKind::System;
    return FFmpegSourceKind::External;
}

bool ToolLocator::ffmpegInstalled() const
{
    return isExecutableFile(ffmpegToRun());
}

bool ToolLocator::binariesInstalled() const
{
    return !resolvedYtdlpPath().isEmpty() && ffmpegInstalled();
}

QDateTime ToolLocator::binaryModifiedDate(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}
