#include "core/tools/ToolLocator.h"

#include "core/base/AtomicFile.h"
#include "core/base/Defaults.h"
#include "core/base/Paths.h"
#include "core/tools/ChildCapture.h"
#include "core/tools/FileDigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringDecoder>

#include <QHash>

#include <atomic>

#include <sys/stat.h>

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

QSet<QString> ToolLocator::parseVideoEncoders(const QString &encoderList)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n|\\r"));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QSet<QString> encoders;
    for (const QString &raw : encoderList.split(lineBreak)) {
        // Only blanks and tabs are trimmed; the flag column starts the line.
        qsizetype from = 0;
        qsizetype to = raw.size();
        while (from < to && (raw.at(from) == QLatin1Char(' ') || raw.at(from) == QLatin1Char('\t')))
            ++from;
        while (to > from && (raw.at(to - 1) == QLatin1Char(' ') || raw.at(to - 1) == QLatin1Char('\t')))
            --to;
        const QString line = raw.mid(from, to - from);
        if (!line.startsWith(QLatin1Char('V')) && !line.startsWith(QLatin1String(".V")))
            continue;
        const QStringList pieces = line.split(whiteSpace, Qt::SkipEmptyParts);
        if (pieces.size() >= 2)
            encoders.insert(pieces.at(1));
    }
    return encoders;
}

QSet<QString> ToolLocator::ffmpegAvailableVideoEncoders(const QString &path) const
{
    const std::optional<QString> output =
        captureOutput(ffmpegToRun(path), {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")});
    return output ? parseVideoEncoders(*output) : QSet<QString>();
}

namespace {

// The pin's text, or a null string when the pin is missing or is not UTF-8.
QString readPin(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(file.readAll());
    if (decoder.hasError())
        return {};
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

} // namespace

QString ToolLocator::pinPath(const QString &tool)
{
    return hashDir() + QLatin1Char('/') + tool + QStringLiteral(".sha256");
}

namespace {

// What identifies one state of a file without reading it. The change time cannot be set back by
// the file's owner, so a rewrite that keeps the size and the modification time still differs.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileStamp{info.st_dev, info.st_ino, info.st_size, ns(info.st_mtim), ns(info.st_ctim)};
}

// The copies that matched their pin, with the state they had and the pin they matched.
struct VerifiedCopy
{
    FileStamp stamp;
    QString pin;
};
QMutex g_verifiedMutex;
QHash<QString, VerifiedCopy> g_verified;

// File times tick coarsely: a copy rewritten within the same tick as its check would keep its
// stamp. A copy changed this recently is hashed every time until its stamp is old enough.
constexpr qint64 kSettledNs = qint64(2) * 1000000000;

void remember(const QString &path, const std::optional<FileStamp> &stamp, const QString &pin)
{
    QMutexLocker lock(&g_verifiedMutex);
    if (!stamp || QDateTime::currentMSecsSinceEpoch() * 1000000 - stamp->changedNs < kSettledNs) {
        g_verified.remove(path);
        return;
    }
    g_verified.insert(path, VerifiedCopy{*stamp, pin});
}

} // namespace

void ToolLocator::storeHash(const QString &tool, const QString &path)
{
    QDir().mkpath(hashDir());
    const QString file = path.isEmpty() ? binDir() + QLatin1Char('/') + tool : path;
    const std::optional<FileStamp> stamp = stampOf(file);
    const QString digest = FileDigest::sha256Hex(file);
    if (digest.isEmpty())
        return;
    if (AtomicFile::write(pinPath(tool), digest.toUtf8()) && stampOf(file) == stamp)
        remember(file, stamp, digest);
}

bool ToolLocator::pinHolds(const QString &path)
{
    QString tool;
    if (path == managedYtdlpPath())
        tool = kManagedEngine;
    else if (path == managedFFmpegPath())
        tool = kManagedFFmpeg;
    else
        return true;

    const QString pinned = readPin(pinPath(tool));
    if (pinned.isNull()) {
        storeHash(tool, path);
        return true;
    }
    const QString pin = pinned.trimmed();
    const std::optional<FileStamp> before = stampOf(path);
    {
        QMutexLocker lock(&g_verifiedMutex);
        const auto known = g_verified.constFind(path);
        if (before && known != g_verified.cend() && known->stamp == *before && known->pin == pin)
            return true;
    }
    const QString digest = FileDigest::sha256Hex(path);
    const bool holds = !digest.isEmpty() && digest == pin;
    // A copy replaced while it was read proves nothing about what is there now.
    if (holds && stampOf(path) == before)
        remember(path, before, pin);
    return holds;
}

bool ToolLocator::verifyIntegrity(const QString &tool) const
{
    QString file;
    if (tool == QLatin1String("ffmpeg")) {
        file = ffmpegToRun();
    } else {
        file = binDir() + QLatin1Char('/') + tool;
        // Without a managed engine the system's runs; like the system FFmpeg it is the user's
        // to keep and is never read.
        if (!isExecutableFile(file) && tool == QLatin1String("yt-dlp"))
            return isExecutableFile(systemYtdlpPath());
    }
    if (!isExecutableFile(file))
        return false;
    if (!file.startsWith(binDir() + QLatin1Char('/')))
        return true;
    return pinHolds(file);
}

namespace {

// A probe prints a few hundred lines at most; a tool that hangs must not hold its thread forever.
constexpr std::chrono::milliseconds kProbeTimeout{30000};
std::atomic<qint64> g_probeTimeoutMs{kProbeTimeout.count()};

QString firstLine(const QString &text)
{
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
    return lines.isEmpty() ? QString() : lines.first();
}

// Undecodable output counts as no output at all.
QString decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

QString ToolLocator::engineVersionParser(const QString &output)
{
    return firstLine(output);
}

QString ToolLocator::ffmpegVersionParser(const QString &output)
{
    const QString line = firstLine(output);
    const QStringList pieces = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype at = pieces.indexOf(QStringLiteral("version"));
    if (at >= 0 && at + 1 < pieces.size())
        return pieces.at(at + 1);
    return line.trimmed();
}

std::optional<QString> ToolLocator::captureOutput(const QString &path, const QStringList &arguments)
{
    const ChildCapture::Capture capture =
        ChildCapture::run(path, arguments, std::chrono::milliseconds(g_probeTimeoutMs.load()));
    if (!capture.started)
        return std::nullopt;
    // What a stopped tool printed before it hung may be half a line: it counts as nothing.
    if (capture.timedOut)
        return QString();
    return decodeUtf8(capture.output);
}

void ToolLocator::setProbeTimeoutForTesting(std::chrono::milliseconds limit)
{
    g_probeTimeoutMs.store(limit.count() > 0 ? limit.count() : kProbeTimeout.count());
}

QString ToolLocator::binaryVersion(const QString &path, const QStringList &arguments,
                                     const VersionParser &parser)
{
    const std::optional<QString> output = captureOutput(path, arguments);
    return output ? parser(*output).trimmed() : QString();
}

QString ToolLocator::liveFFmpegVersion(const QString &path) const
{
    return binaryVersion(ffmpegToRun(path), {QStringLiteral("-version")}, ffmpegVersionParser);
}

QString ToolLocator::cachedVersion(const Defaults &settings, const QString &tool)
{
    return settings.cachedToolVersion(tool);
}

void ToolLocator::cacheVersion(Defaults &settings, const QString &version, const QString &tool)
{
    settings.setCachedToolVersion(tool, version);
}

QString ToolLocator::cacheAndLogVersion(Defaults &settings, const QString &tool, const QString &path)
{
    const QString target = path.isEmpty() ? binDir() + QLatin1Char('/') + tool : path;
    const QString version = tool == QLatin1String("ffmpeg")
        ? binaryVersion(target, {QStringLiteral("-version")}, ffmpegVersionParser)
        : binaryVersion(target, {QStringLiteral("--ignore-config"), QStringLiteral("--version")}, engineVersionParser);
    if (!version.isEmpty())
        cacheVersion(settings, version, tool);
    return version;
}
