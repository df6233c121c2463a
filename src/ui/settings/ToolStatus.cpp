/*
 * Gathers the state of FFmpeg and yt-dlp and words it for display. examineFiles resolves the
 * paths, the source kind and the cached version; probe runs the binaries at the paths it is given.
 * Its encoders then feed proxyLine, and its engine version goes to engineLine as the reported one.
 * The text functions start no process and keep no state, so a line can be made from the file tests
 * first and again once the probe has answered.
 */
#include "ui/settings/ToolStatus.h"

#include "core/history/ProxyArguments.h"
#include "core/tools/BinaryManager.h"

#include <QLocale>

namespace ToolStatus {

namespace {

// The engine's official release source, where the managed copy comes from.
const QString kEngineSource = QStringLiteral("github.com/yt-dlp/yt-dlp");

} // namespace

Files examineFiles(const Defaults &settings)
{
    Files files;
    files.ffmpegPath = BinaryManager::resolvedFFmpegPath();
    // Judged from the path resolved just above, so the path has to be set first.
    files.ffmpegKind = BinaryManager::ffmpegSourceKind(files.ffmpegPath);
    if (!files.ffmpegPath.isEmpty())
        files.ffmpegModified = BinaryManager::binaryModifiedDate(files.ffmpegPath);
    // The engine that would run: the tool folder's copy, else the system's.
    files.ytdlpPath = BinaryManager::resolvedYtdlpPath();
    files.ytdlpInstalled = !files.ytdlpPath.isEmpty();
    // Equal paths are the whole test for the managed copy; the installed check keeps two empty
    // paths from counting as a match.
    files.ytdlpManaged = files.ytdlpInstalled && files.ytdlpPath == BinaryManager::managedYtdlpPath();
    // Filled in even when the system's engine was resolved; engineLine leaves it out in that case.
    files.ytdlpVersion = BinaryManager::cachedVersion(settings, QStringLiteral("yt-dlp"));
    return files;
}

// An empty path skips its tool and leaves the matching fields empty, so one tool can be probed
// without the other. The engine is asked with --ignore-config so that the user's own yt-dlp
// configuration has no say in the answer.
Probe probe(const QString &ffmpegPath, const QString &ytdlpPath)
{
    Probe probed;
    if (!ffmpegPath.isEmpty()) {
        probed.version = BinaryManager::liveFFmpegVersion(ffmpegPath);
        probed.encoders = BinaryManager::ffmpegAvailableVideoEncoders(ffmpegPath);
    }
    // The tool folder's copy runs only while it matches its pin; the launch checks it.
    if (!ytdlpPath.isEmpty())
        probed.engineVersion = ToolLocator::binaryVersion(ytdlpPath, {QStringLiteral("--ignore-config"), QStringLiteral("--version")},
                                                         ToolLocator::engineVersionParser)
                                   .trimmed();
    return probed;
}

QString engineLine(const Files &files, const QString &reportedVersion)
{
    // The system's engine is the user's to keep: the cached version is the tool folder's, not its.
    if (files.ytdlpInstalled && !files.ytdlpManaged) {
        return QStringLiteral("using system yt-dlp")
            + (reportedVersion.isEmpty() ? QString() : QStringLiteral(" · ") + reportedVersion)
            + QStringLiteral(" - updates happen outside Corvantis; update core installs Corvantis's own copy");
    }
    // Reached with the managed copy and with no engine at all. A live report wins over the cached
    // version, which only fills in until a probe has answered.
    const QString version = reportedVersion.isEmpty() ? files.ytdlpVersion : reportedVersion;
    if (version.isEmpty())
        return QStringLiteral("pulls directly from ") + kEngineSource;
    return kEngineSource + QStringLiteral(" · ") + version;
}

QString sourceLine(FFmpegSourceKind kind)
{
    switch (kind) {
    case FFmpegSourceKind::Managed:
        return QStringLiteral("managed automatically by Corvantis");
    case FFmpegSourceKind::System:
        return QStringLiteral("using system FFmpeg - updates happen outside Corvantis");
    case FFmpegSourceKind::External:
        return QStringLiteral("using an external FFmpeg binary - you are responsible for keeping it updated");
    // Named instead of covered by a default label, so a compiler that checks enum switches can
    // point out a kind added later.
    case FFmpegSourceKind::NotFound:
        break;
    }
    return {};
}

QString proxyLine(const QSet<QString> &encoders)
{
    // Without a usable encoder the optional is empty, equals none of the names below and ends at
    // the last line.
    const std::optional<QString> encoder = ProxyArguments::preferredVideoEncoder(encoders);
    if (encoder == QLatin1String("libx264"))
        return QStringLiteral("video proxies use H.264 (libx264) on this machine");
    if (encoder == QLatin1String("h264_videotoolbox"))
        return QStringLiteral("video proxies use H.264 via Apple VideoToolbox on this machine");
    if (encoder == QLatin1String("mpeg4"))
        return QStringLiteral("video proxies use compatibility mode (MPEG-4) on this machine");
    return QStringLiteral("this FFmpeg does not advertise a supported video proxy encoder");
}

QString dateLine(bool managed, const QDateTime &modified)
{
    // examineFiles leaves the date invalid when it finds no FFmpeg, which gives an empty line
    // here.
    if (!modified.isValid())
        return {};
    const QLocale locale;
    // The order of month, day and year is fixed, while the month's name and the form of the time
    // follow the default locale.
    const QString when = locale.toString(modified.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
        + locale.toString(modified.time(), QLocale::ShortFormat);
    return (managed ? QStringLiteral("managed binary updated ") : QStringLiteral("binary modified ")) + when;
}

Advice advice(FFmpegSourceKind kind)
{
    switch (kind) {
    case FFmpegSourceKind::NotFound:
        return Advice::Install;
    case FFmpegSourceKind::System:
        return Advice::Upgrade;
    case FFmpegSourceKind::External:
        return Advice::External;
    case FFmpegSourceKind::Managed:
        break;
    }
    return Advice::None;
}

} // namespace ToolStatus
