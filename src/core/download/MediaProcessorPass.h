#pragma once

#include "core/download/StepContext.h"
#include "core/download/StepResult.h"
#include "core/media/H264Check.h"
#include "core/records/QualityChoice.h"
#include "core/tools/ProcessRunner.h"

#include <QFuture>
#include <QString>
#include <QStringList>

// The media processor's one pass over a downloaded file: a Default-quality video that is not
// H.264 is re-encoded to H.264 and AAC, every other file is copied stream for stream; both
// write the provenance tags. The result replaces the download, under an ".mp4" name when it is
// MP4 content and the download was named otherwise (editors and players trust the extension),
// or, when anything fails, the download stays as it was: the pass never fails the download.
namespace MediaProcessorPass {

enum class Kind { Reencode, TagOnly };
enum class Outcome {
    Succeeded,  // the processor ended with 0 (its file replaced the download when it could)
    Failed,     // it ended otherwise; the download is untouched
    NotStarted, // it could not be started; the download is untouched
};

struct Request
{
    QString ffmpegPath;
    QString path; // the downloaded file
    QualityChoice quality = QualityChoice::Default;
    QString videoId;
    double duration = 0;  // seconds; 0 when unknown
    bool isAudio = false; // audio only, or a source without video
    QString provenanceAddress;
};

// Whether the path ends in ".mp4", ".mkv" or ".webm" (case-sensitive).
bool isVideoContainer(const QString &path);
// Only a Default-quality video container can need the re-encode, so only it is probed.
bool needsCodecCheck(QualityChoice quality, const QString &path);
// Re-encode a Default-quality video container unless it is H.264; tag every other file.
Kind decide(QualityChoice quality, const QString &path, H264Check::Verdict verdict);

// Where a download ends once the media processor has written MP4 content for it: its own path
// when that ends in ".mp4", else the path with ".mp4" for its extension, or with " (2).mp4",
// " (3).mp4" ... for the n-th try when the earlier names are taken.
QString mp4Path(const QString &path, int attempt = 1);

// "a.webm" is re-encoded into "a_h264.mp4" beside it.
QString reencodePath(const QString &path);
// "a.mkv" is tagged through "a.mkv.crvt_tmp.mp4"; an audio file keeps its own extension.
QString temporaryPath(const QString &path, bool isAudio);
QStringList reencodeArguments(const QString &path, const QString &provenanceAddress,
                              const QString &videoId);
QStringList tagArguments(const QString &path, const QString &provenanceAddress,
                         const QString &videoId, bool isAudio);

struct Result : StepResult
{
    Kind kind = Kind::TagOnly;
    Outcome outcome = Outcome::Succeeded;
    // The file the download ends as: the downloaded path, or its ".mp4" name when the processor
    // wrote MP4 content for a download named otherwise. An existing file is never overwritten.
    QString path;
};

// Runs the pass on the caller's runner (recorded as its current runner): the codec check for the
// decision (H264Check), then the media processor. The item shows "Converting to h264..."
// with its progress, or "Writing metadata...". Ends Succeeded whatever the processor did, or
// Cancelled (with its unfinished file removed) when the item is no longer current after an
// awaited child. Call on the runner's thread.
// See ChildExit.h for the runner's lifetime.
QFuture<Result> run(ProcessRunner *runner, const Request &request, const StepContext &context);

} // namespace MediaProcessorPass
