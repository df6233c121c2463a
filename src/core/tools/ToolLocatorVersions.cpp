#include "ToolLocator.h"

#include "base/Defaults.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// A probe prints a few hundred lines at most; a tool that hangs must not hold its thread forever.
constexpr int kProbeTimeoutMs = 30 * 1000;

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
    if (!isExecutableFile(path))
        return std::nullopt;
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return std::nullopt;
    if (!process.waitForFinished(kProbeTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return decodeUtf8(process.readAllStandardOutput());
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
    const QString version = tool == QLatin1String("ffmpeg")
        ? binaryVersion(target, {QStringLiteral("-version")}, ffmpegVersionParser)
        : binaryVersion(target, {QStringLiteral("--version")}, engineVersionParser);
    if (!version.isEmpty())
        cacheVersion(version, tool);
    return version;
}
