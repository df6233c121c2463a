/*
 * Runs a tool as a child process, decodes what it printed and cuts the version out of the first
 * line. The probes here pass through captureOutput, which keeps a tool that did not start (no
 * value) apart from one that printed nothing usable (an empty string); binaryVersion folds both
 * into an empty version. cacheAndLogVersion then keeps a version it learned in the settings.
 */
#include "ToolLocator.h"

#include "ChildCapture.h"

#include "base/Defaults.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <atomic>

namespace {

// A probe prints a few hundred lines at most; a tool that hangs must not hold its thread forever.
constexpr std::chrono::milliseconds kProbeTimeout{30000};
// Atomic because probes on several threads may read the limit while a test changes it; a probe
// reads it once, as it starts.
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

QString ToolLocator::cachedVersion(const QString &tool)
{
    return Defaults::shared().cachedToolVersion(tool);
}

void ToolLocator::cacheVersion(const QString &version, const QString &tool)
{
    Defaults::shared().setCachedToolVersion(tool, version);
}

QString ToolLocator::cacheAndLogVersion(const QString &tool, const QString &path)
{
    const QString target = path.isEmpty() ? binDir() + QLatin1Char('/') + tool : path;
    // The engine's configuration files could add options that change what it prints, so the probe
    // tells it to ignore them.
    const QString version = tool == QLatin1String("ffmpeg")
        ? binaryVersion(target, {QStringLiteral("-version")}, ffmpegVersionParser)
        : binaryVersion(target, {QStringLiteral("--ignore-config"), QStringLiteral("--version")}, engineVersionParser);
    // An empty version is not stored, so a failed probe leaves the last known one in place.
    if (!version.isEmpty())
        cacheVersion(version, tool);
    return version;
}
