#include "core/media/H264Check.h"

#include "core/media/ProbeStreams.h"

#include "core/tools/LineCollector.h"
#include "core/tools/ToolLocator.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <memory>

namespace H264Check {

QStringList arguments(const QString &path)
{
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
            QStringLiteral("stream=codec_type,codec_tag_string:stream_disposition=attached_pic"),
            QStringLiteral("-of"), QStringLiteral("json"), path};
}

Verdict verdict(int exitStatus, const QByteArray &json)
{
    if (exitStatus != 0)
        return Verdict::Unreadable;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonValue streams = document.object().value(QStringLiteral("streams"));
    if (!streams.isArray())
        return Verdict::Unreadable;
    const auto video = ProbeStreams::firstVideoStream(streams);
    if (!video)
        return Verdict::NoVideo;
    return video->value(QStringLiteral("codec_tag_string")).toString() == QLatin1String("avc1")
        ? Verdict::H264
        : Verdict::OtherVideo;
}

QStringList listingArguments(const QString &path)
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-i"), path};
}

Verdict listingVerdict(const QStringList &lines)
{
    // "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, ...". Only lines
    // that begin with the stream header count: a metadata value is printed after its key, so a
    // title cannot pose as a stream.
    static const QRegularExpression stream(QStringLiteral(R"(^\s*Stream #\d+:\d+[^:]*: Video: (.*)$)"));
    static const QRegularExpression tag(QStringLiteral(R"(\(([^()/ ]+) / 0x[0-9A-Fa-f]+\))"));
    bool opened = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Input #")))
            opened = true;
        if (!opened)
            continue;
        const QRegularExpressionMatch video = stream.match(line);
        if (!video.hasMatch())
            continue;
        const QString description = video.captured(1);
        // A cover picture is a still image, not the file's video.
        if (description.contains(QLatin1String("(attached pic)")))
            continue;
        return tag.match(description).captured(1) == QLatin1String("avc1") ? Verdict::H264
                                                                            : Verdict::OtherVideo;
    }
    return opened ? Verdict::NoVideo : Verdict::Unreadable;
}

QFuture<Verdict> check(ProcessRunner *runner, const QString &ffmpegPath, const QString &path)
{
    const QString ffprobe = ToolLocator::ffprobePath(ffmpegPath);
    const bool listing = !QFileInfo(ffprobe).isExecutable();
    auto output = std::make_shared<LineCollector>();
    auto errors = std::make_shared<LineCollector>();
    // Taking the run's future lets a launch failure become a verdict while a run that the
    // runner's end cancelled stays cancelled.
    return runner
        ->run(listing ? ffmpegPath : ffprobe, listing ? listingArguments(path) : arguments(path), {},
              [output](const QString &line) { output->append(line); },
              [errors](const QString &line) { errors->append(line); })
        .then([output, errors, listing](const QFuture<int> &run) {
            if (run.resultCount() == 0)
                return Verdict::Unreadable;
            if (listing)
                return listingVerdict(errors->lines());
            return verdict(run.result(), output->lines().join(QLatin1Char('\n')).toUtf8());
        });
}

} // namespace H264Check
