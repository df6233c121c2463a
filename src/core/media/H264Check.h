#pragma once

#include "core/tools/ProcessRunner.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

// Whether a file's video is H.264 as MP4 stores it: the first video stream that is not a cover
// picture carries the sample-entry tag "avc1". Asked of ffprobe when it lies beside the media
// processor; a tool folder holds ffmpeg alone, and there ffmpeg's own listing of the input's
// streams answers.
namespace H264Check {

enum class Verdict {
    H264,
    OtherVideo, // another codec, or H.264 stored under another tag
    NoVideo,
    Unreadable, // the probe is missing, fails, or says nothing that reads
};

// ffprobe's arguments: the stream types, tags and cover-picture flags of the file, as JSON.
QStringList arguments(const QString &path);
// The verdict on ffprobe's exit status and standard output.
Verdict verdict(int exitStatus, const QByteArray &json);

// ffmpeg's arguments that only open the file and list its streams (it then ends with an error
// for want of an output, which says nothing about the file).
QStringList listingArguments(const QString &path);
// The verdict on ffmpeg's standard error for those arguments.
Verdict listingVerdict(const QStringList &lines);

// Runs ffprobe beside the media processor, or the media processor itself when ffprobe is not
// there, on the caller's runner; a probe that cannot run is Unreadable. The future is cancelled
// only when the runner goes away first. Call on the runner's thread.
QFuture<Verdict> check(ProcessRunner *runner, const QString &ffmpegPath, const QString &path);

} // namespace H264Check
