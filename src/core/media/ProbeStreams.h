#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// Reading ffprobe's JSON list of streams ("streams": [...]) as the media services need it. Free
// functions without state, for any thread.
namespace ProbeStreams {

// The first stream of the list whose codec_type is "video" and that is not an attached picture:
// cover art is stored as a one-picture video stream, but it is not the file's video. None when
// the list holds no such stream or is not a list.
std::optional<QJsonObject> firstVideoStream(const QJsonValue &streams);

} // namespace ProbeStreams
