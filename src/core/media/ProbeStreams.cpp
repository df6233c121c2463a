/*
 * Picks the file's real video stream out of ffprobe's list by walking it in order and passing over
 * other kinds and cover pictures.
 */
#include "core/media/ProbeStreams.h"

#include <QJsonArray>

namespace ProbeStreams {

std::optional<QJsonObject> firstVideoStream(const QJsonValue &streams)
{
    for (const QJsonValue &value : streams.toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream.value(QStringLiteral("codec_type")).toString() != QLatin1String("video"))
            continue;
        const QJsonObject disposition = stream.value(QStringLiteral("disposition")).toObject();
        // A missing disposition reads as 0, so such a stream is accepted.
        if (disposition.value(QStringLiteral("attached_pic")).toInt() == 1)
            continue;
        return stream;
    }
    return std::nullopt;
}

} // namespace ProbeStreams
