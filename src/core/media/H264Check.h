#pragma once

#include "tools/ProcessRunner.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

// Whether a file's video is H.264 as MP4 stores it: the first video stream that is not a cover
// picture carries the sample-entry tag "avc1". Asked of ffprobe, which lies beside the media
// processor.
namespace H264Check {

enum class Verdict {
    H264,
    OtherVideo, // another codec, or H.264 stored under another tag
    NoVideo,
    Unreadable, // ffprobe is missing, fails, or says nothing that reads
};

// "ffprobe" in the folder of the media processor.
QString ffprobePath(const QString &ffmpegPath);
// The stream types, tags and cover-picture flags of the file, as JSON.
QStringList arguments(const QString &path);
// The verdict on ffprobe's exit status and standard output.
Verdict verdict(int exitStatus, const QByteArray &json);

// Runs ffprobe on the caller's runner; a probe that cannot run is Unreadable. The future is
// cancelled only when the runner goes away first. Call on the runner's thread.
QFuture<Verdict> check(ProcessRunner *runner, const QString &ffprobePath, const QString &path);

} // namespace H264Check
