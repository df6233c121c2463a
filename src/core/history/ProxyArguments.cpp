/*
 * Works out the paths, encoder and arguments of one proxy run and turns its output back into
 * fractions done. arguments() puts the input, the output and the audio settings around what
 * videoArgs() gives for video. Progress holds the state: addErrorText() gathers text until
 * parseDuration() finds a length, addOutputLine() reads elapsed times, and either may come first.
 */
#include "core/history/ProxyArguments.h"

#include <QDir>
#include <QFileInfo>

namespace ProxyArguments {

using ProxyQueueManager::Format;

namespace {

// One quality's settings as ready argument text. crf serves libx264 alone; bitrate, maxrate and
// bufsize serve the other encoders; scale and audio serve both.
struct VideoValues
{
    const char *scale;
    const char *bitrate;
    const char *maxrate;
    const char *bufsize;
    const char *crf;
    const char *audio;
};

VideoValues videoValues(Format format)
{
    switch (format) {
    case Format::VideoHigh:
        return {"scale=-2:1080", "5000k", "6000k", "10000k", "23", "128k"};
    // The width -2 keeps the aspect ratio and rounds to an even number: a 1920x1080 source at
    // height 480 comes out 854 wide.
    case Format::VideoLow:
        return {"scale=-2:480", "1200k", "1500k", "2400k", "28", "96k"};
    // Audio formats would land here too, so videoArgs() turns them away first.
    default:
        return {"scale=-2:720", "2500k", "3000k", "5000k", "23", "128k"};
    }
}

} // namespace

bool isAudio(Format format)
{
    return format == Format::AudioHigh || format == Format::AudioStandard;
}

QString outputExtension(Format format)
{
    switch (format) {
    case Format::AudioHigh:
        return QStringLiteral("flac");
    case Format::AudioStandard:
        return QStringLiteral("mp3");
    default:
        return QStringLiteral("mp4");
    }
}

QString proxyFolder(const QString &libraryFolder)
{
    return QDir(libraryFolder).filePath(QStringLiteral("_proxies"));
}

QString proxyPath(const QString &sourceFile, const QString &libraryFolder, const QString &tier,
                  const QString &extension)
{
    // Only the last extension goes: "talk.v2.mov" with tier "low" and "mp4" gives
    // "talk.v2_proxy_low.mp4".
    return QDir(proxyFolder(libraryFolder))
        .filePath(QStringLiteral("%1_proxy_%2.%3").arg(QFileInfo(sourceFile).completeBaseName(), tier, extension));
}

QString partialPath(const QString &proxyFile)
{
    const QFileInfo info(proxyFile);
    // "a_proxy_low.mp4" becomes ".a_proxy_low.partial.mp4" in the same folder.
    return info.dir().filePath(QStringLiteral(".%1.partial.%2").arg(info.completeBaseName(), info.suffix()));
}

std::optional<QString> preferredVideoEncoder(const QSet<QString> &available)
{
    for (const char *name : {"libx264", "h264_videotoolbox", "mpeg4"}) {
        if (available.contains(QLatin1String(name)))
            return QString::fromLatin1(name);
    }
    return std::nullopt;
}

QStringList videoArgs(Format format, const QString &encoder)
{
    if (isAudio(format))
        return {};
    const VideoValues v = videoValues(format);
    QStringList args;
    // libx264 aims at a constant quality through -crf, an option the other two encoders lack; they
    // are steered by bitrate instead.
    if (encoder == QLatin1String("libx264")) {
        args << QStringLiteral("-c:v") << encoder << QStringLiteral("-preset") << QStringLiteral("fast")
             << QStringLiteral("-crf") << QLatin1String(v.crf) << QStringLiteral("-vf") << QLatin1String(v.scale);
    } else {
        args << QStringLiteral("-c:v") << encoder << QStringLiteral("-b:v") << QLatin1String(v.bitrate)
             << QStringLiteral("-maxrate") << QLatin1String(v.maxrate) << QStringLiteral("-bufsize")
             << QLatin1String(v.bufsize) << QStringLiteral("-vf") << QLatin1String(v.scale)
             << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    }
    args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QLatin1String(v.audio)
         << QStringLiteral("-map_metadata") << QStringLiteral("0");
    return args;
}

QStringList arguments(const QString &source, const QString &output, Format format, const QString &encoder,
                      bool withProgress)
{
    // With -y an existing output is overwritten without a question that would hold up the run.
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), source};
    switch (format) {
    case Format::AudioHigh:
        args << QStringLiteral("-vn") << QStringLiteral("-c:a") << QStringLiteral("flac")
             << QStringLiteral("-compression_level") << QStringLiteral("5") << QStringLiteral("-map_metadata")
             << QStringLiteral("0");
        break;
    case Format::AudioStandard:
        args << QStringLiteral("-vn") << QStringLiteral("-c:a") << QStringLiteral("libmp3lame")
             << QStringLiteral("-b:a") << QStringLiteral("320k") << QStringLiteral("-map_metadata")
             << QStringLiteral("0") << QStringLiteral("-id3v2_version") << QStringLiteral("3");
        break;
    default:
        args << videoArgs(format, encoder);
        break;
    }
    // pipe:1 is standard output, which keeps these reports apart from the error text that carries
    // the duration.
    if (withProgress)
        args << QStringLiteral("-progress") << QStringLiteral("pipe:1");
    // The output comes last because ffmpeg applies the options before a file name to that file.
    args << output;
    return args;
}

std::optional<double> parseDuration(const QString &errorText)
{
    static const QLatin1String marker("Duration: ");
    const qsizetype start = errorText.indexOf(marker);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + marker.size();
    // The comma shows that the whole time has arrived; text cut off at "Duration: 00:01" gives
    // nothing yet.
    const qsizetype comma = errorText.indexOf(QLatin1Char(','), from);
    if (comma < 0)
        return std::nullopt;
    QList<double> numbers;
    for (const QString &piece : errorText.mid(from, comma - from).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double value = piece.toDouble(&ok);
        if (ok)
            numbers.append(value);
    }
    // "00:01:30.50" gives 0, 1 and 30.5, so 90.5 seconds; "N/A" leaves no numbers and so no
    // duration.
    if (numbers.size() != 3)
        return std::nullopt;
    return numbers.at(0) * 3600 + numbers.at(1) * 60 + numbers.at(2);
}

std::optional<double> Progress::addErrorText(const QString &text)
{
    if (m_durationUs)
        return std::nullopt; // found once; the error text is not searched again
    // Gathered rather than searched piece by piece, since the marker or the time may be split
    // between two calls.
    m_errorText += text;
    const std::optional<double> seconds = parseDuration(m_errorText);
    if (!seconds)
        return std::nullopt;
    // Set before the early time is used, because fractionOf() reads it; 90.5 seconds become
    // 90500000.
    m_durationUs = qRound64(*seconds * 1'000'000.0);
    m_errorText.clear();
    const std::optional<double> early = m_earlyUs;
    m_earlyUs.reset();
    return early ? fractionOf(*early) : std::nullopt;
}

std::optional<double> Progress::addOutputLine(const QString &line)
{
    // Despite its name, ffmpeg gives this value in microseconds, so it compares with m_durationUs
    // unscaled.
    static const QLatin1String key("out_time_ms=");
    if (!line.startsWith(key))
        return std::nullopt;
    bool ok = false;
    const double elapsedUs = line.mid(key.size()).trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (!m_durationUs) {
        // Each line replaces the one before, so only the latest time waits for the duration.
        m_earlyUs = elapsedUs;
        return std::nullopt;
    }
    return fractionOf(elapsedUs);
}

std::optional<double> Progress::fractionOf(double elapsedUs) const
{
    // A duration of zero would otherwise be divided by.
    if (!m_durationUs || *m_durationUs <= 0)
        return std::nullopt;
    // 45250000 of 90500000 gives 0.5; a time past the duration is held at 1.
    return std::min(elapsedUs / double(*m_durationUs), 1.0);
}

} // namespace ProxyArguments
