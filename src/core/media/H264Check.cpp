#include "H264Check.h"

#include "tools/LineCollector.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace H264Check {

QString ffprobePath(const QString &ffmpegPath)
{
    return QFileInfo(ffmpegPath).dir().filePath(QStringLiteral("ffprobe"));
}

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
    for (const QJsonValue &stream : streams.toArray()) {
        const QJsonObject entry = stream.toObject();
        if (entry.value(QStringLiteral("codec_type")).toString() != QLatin1String("video"))
            continue;
        // A cover picture is a still image, not the file's video.
        const QJsonObject disposition = entry.value(QStringLiteral("disposition")).toObject();
        if (disposition.value(QStringLiteral("attached_pic")).toInt() == 1)
            continue;
        return entry.value(QStringLiteral("codec_tag_string")).toString() == QLatin1String("avc1")
            ? Verdict::H264
            : Verdict::OtherVideo;
    }
    return Verdict::NoVideo;
}

QFuture<Verdict> check(ProcessRunner *runner, const QString &ffprobePath, const QString &path)
{
    auto output = std::make_shared<LineCollector>();
    // Taking the run's future lets a launch failure become a verdict while a run that the
    // runner's end cancelled stays cancelled.
    return runner
        ->run(ffprobePath, arguments(path), {},
              [output](const QString &line) { output->append(line); }, [](const QString &) {})
        .then([output](const QFuture<int> &run) {
            if (run.resultCount() == 0)
                return Verdict::Unreadable;
            return verdict(run.result(), output->lines().join(QLatin1Char('\n')).toUtf8());
        });
}

} // namespace H264Check
