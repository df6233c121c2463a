/*
 * Builds the media processor's arguments, runs it on a downloaded file and puts its output in the
 * download's place. run probes the codec when the answer matters, then start fills one shared Pass
 * and hands it to reencode or tag. Those launch the child, and finishReencode or finishTagging
 * turns its exit into a Result. The processor writes to a file of its own, so the download is left
 * alone until place runs after an exit status of 0. The callbacks share ownership of the Pass,
 * which keeps the request, the context and the error lines alive until the child has ended.
 */
#include "core/download/MediaProcessorPass.h"

#include "core/base/DiagnosticsScrubber.h"
#include "core/download/ChildExit.h"
#include "core/download/ProgressParser.h"
#include "core/media/FileReplacement.h"
#include "core/media/ProvenanceAddress.h"
#include "core/tools/LineBuffer.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>

#include <cstdio>
#include <memory>

namespace {

// The path without the extension of its last component.
QString withoutExtension(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot must lie in the last component and not begin it. In "/a.b/clip" the dot is at 2 and
    // the slash at 4, so the path comes back whole; so does "/a/.hidden".
    return dot > slash + 1 ? path.left(dot) : path;
}

// These are output options: ffmpeg applies them to the next file named, so both argument builders
// add them after the input and before the output path.
QStringList tagMetadata(const QString &provenanceAddress, const QString &videoId)
{
    return {QStringLiteral("-metadata"),
            QStringLiteral("comment=") + ProvenanceAddress::commentTag(provenanceAddress),
            QStringLiteral("-metadata"),
            QStringLiteral("description=") + ProvenanceAddress::descriptionTag(videoId)};
}

} // namespace

namespace MediaProcessorPass {

bool isVideoContainer(const QString &path)
{
    return path.endsWith(QLatin1String(".mp4")) || path.endsWith(QLatin1String(".mkv"))
        || path.endsWith(QLatin1String(".webm"));
}

bool needsCodecCheck(QualityChoice quality, const QString &path)
{
    // For another quality or extension the verdict could not change what decide answers, so the
    // probe is spared.
    return quality == QualityChoice::Default && isVideoContainer(path);
}

Kind decide(QualityChoice quality, const QString &path, H264Check::Verdict verdict)
{
    if (!needsCodecCheck(quality, path))
        return Kind::TagOnly;
    // Any verdict other than H264 leads to the re-encode, whatever the reason for it.
    return verdict == H264Check::Verdict::H264 ? Kind::TagOnly : Kind::Reencode;
}

QString mp4Path(const QString &path, int attempt)
{
    // The attempt number has no effect here: an ".mp4" download keeps its name on each try.
    if (path.endsWith(QLatin1String(".mp4")))
        return path;
    const QString base = withoutExtension(path);
    // "a.webm" gives "a.mp4" on the first attempt and "a (2).mp4" on the second.
    return attempt <= 1 ? base + QStringLiteral(".mp4")
                        : base + QStringLiteral(" (%1).mp4").arg(attempt);
}

QString reencodePath(const QString &path)
{
    // The suffix keeps the output apart from the input even for an ".mp4" download: "a.mp4" gives
    // "a_h264.mp4". ffmpeg cannot write over the file it is reading.
    return withoutExtension(path) + QStringLiteral("_h264.mp4");
}

QString temporaryPath(const QString &path, bool isAudio)
{
    // The real extension comes last because ffmpeg picks the container format from it. "a.mp3" is
    // tagged through "a.mp3.crvt_tmp.mp3".
    return path + QStringLiteral(".crvt_tmp.")
        + (isAudio ? QFileInfo(path).suffix() : QStringLiteral("mp4"));
}

QStringList reencodeArguments(const QString &path, const QString &provenanceAddress,
                              const QString &videoId)
{
    // CRF 18 asks for a constant quality, so the size of the output varies with the content. Sound
    // becomes stereo AAC at 48 kHz, whatever the source had.
    QStringList arguments{
        QStringLiteral("-i"), path,
        QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-preset"), QStringLiteral("fast"),
        QStringLiteral("-crf"), QStringLiteral("18"),
        QStringLiteral("-c:a"), QStringLiteral("aac"),
        QStringLiteral("-b:a"), QStringLiteral("192k"),
        QStringLiteral("-ac"), QStringLiteral("2"),
        QStringLiteral("-ar"), QStringLiteral("48000"),
    };
    arguments << tagMetadata(provenanceAddress, videoId);
    // "-progress pipe:1" writes progress to standard output, where the line callback in reencode
    // reads it. "-y" lets ffmpeg overwrite an output left by an earlier run instead of asking.
    arguments << QStringLiteral("-progress") << QStringLiteral("pipe:1") << QStringLiteral("-y")
              << reencodePath(path);
    return arguments;
}

QStringList tagArguments(const QString &path, const QString &provenanceAddress,
                         const QString &videoId, bool isAudio)
{
    // "-c copy" rewrites the container without decoding the streams, so tagging costs no quality.
    QStringList arguments{QStringLiteral("-i"), path, QStringLiteral("-c"), QStringLiteral("copy")};
    arguments << tagMetadata(provenanceAddress, videoId);
    arguments << QStringLiteral("-y") << temporaryPath(path, isAudio);
    return arguments;
}

} // namespace MediaProcessorPass

namespace MediaProcessorPass {

namespace {

// The state of one run. start fills it before the child is launched; after that only the error
// lines change.
struct Pass
{
    Request request;
    StepContext context;
    Kind kind;
    QString outputPath; // the re-encode or temporary file
    LineBuffer errors;
};

Result ended(const Pass &pass, Outcome outcome, const QString &path = {})
{
    Result result;
    result.kind = pass.kind;
    result.outcome = outcome;
    // Without a path the result names the download itself, which fits the endings that leave it
    // untouched.
    result.path = path.isEmpty() ? pass.request.path : path;
    return result;
}

// A name is tried only as many times as a library could plausibly hold copies of one download.
constexpr int maxNameAttempts = 100;

// Puts the processor's file in the download's place and answers where the download now is. MP4
// content keeps or takes an ".mp4" name: a rename that never replaces an existing file moves it
// there, then the download goes. When no free name takes it, the download stays as it was.
QString place(const Pass &pass)
{
    const QString &download = pass.request.path;
    // Here the final name is the download's own, so it is meant to be overwritten. This covers
    // "a.mp4", and audio such as "a.mp3", whose temporary file does not end in ".mp4".
    if (!pass.outputPath.endsWith(QLatin1String(".mp4")) || mp4Path(download) == download) {
        FileReplacement::replaceFile(pass.outputPath, download);
        return download;
    }
    // An empty output counts as no result: it is removed below and the download stays.
    if (QFileInfo(pass.outputPath).size() > 0) {
        for (int attempt = 1; attempt <= maxNameAttempts; ++attempt) {
            const QString target = mp4Path(download, attempt);
            // QFile::rename refuses an existing target, so a file that appears meanwhile is safe.
            if (QFile::rename(pass.outputPath, target)) {
                // The download goes only after the new file has its final name, so a failed rename
                // loses nothing.
                QFile::remove(download);
                return target;
            }
            // When the target exists, the name was taken and the next one is worth trying. When it
            // does not, or the output is gone, the rename failed for another reason that a new
            // name would not cure.
            if (!QFileInfo::exists(target) || !QFileInfo::exists(pass.outputPath))
                break;
        }
    }
    // Reached with an empty output, after a rename that failed for another reason, or when all 100
    // names were taken.
    QFile::remove(pass.outputPath);
    return download;
}

Result cancelled(const Pass &pass)
{
    // The download itself is not touched, and the result's path still names it.
    QFile::remove(pass.outputPath);
    Result result = ended(pass, Outcome::Failed);
    result.cancel();
    return result;
}

Result finishReencode(const Pass &pass, const ChildExit &exit)
{
    // Checked before the exit is looked at: an item that is no longer current gets no failure
    // report and no replaced file, even when the child ended with 0.
    if (exit.kind == ChildExit::Kind::Abandoned || !pass.context.current())
        return cancelled(pass);
    // The child never ran, so the report carries the start error instead of a status and error
    // lines.
    if (exit.kind == ChildExit::Kind::NotStarted) {
        pass.context.fail(QStringLiteral("h264 re-encode threw"),
                          {{QStringLiteral("error"), exit.error}},
                          {{QStringLiteral("error"), exit.error}});
        QFile::remove(pass.outputPath);
        return ended(pass, Outcome::NotStarted);
    }
    if (exit.status != 0) {
        // The report gets the error lines twice: a sanitized tail in the first set of details, the
        // buffered text as it is in the second.
        const QString stderrText = pass.errors.joined(QStringLiteral("\n"));
        pass.context.fail(QStringLiteral("h264 re-encode failed"),
                          {{QStringLiteral("exit_code"), QString::number(exit.status)},
                           {QStringLiteral("stderr_tail"),
                            DiagnosticsScrubber::sanitizeMultiline(stderrText, 8)}},
                          {{QStringLiteral("stderr"), stderrText}});
        QFile::remove(pass.outputPath);
        return ended(pass, Outcome::Failed);
    }
    pass.context.logInfo(
        QStringLiteral("h264 re-encode complete"),
        {{QStringLiteral("output_ext"), DiagnosticsScrubber::fileType(pass.outputPath)}});
    // place may change the name, as from "a.webm" to "a.mp4", so its answer becomes the result's
    // path.
    return ended(pass, Outcome::Succeeded, place(pass));
}

Result finishTagging(const Pass &pass, const ChildExit &exit)
{
    if (exit.kind == ChildExit::Kind::Abandoned || !pass.context.current())
        return cancelled(pass);
    // A child that did not start and one that ended badly share this report; the outcome below
    // tells them apart.
    if (exit.kind != ChildExit::Kind::Exited || exit.status != 0) {
        const QString stderrText = pass.errors.joined(QStringLiteral("\n"));
        pass.context.fail(QStringLiteral("embedded metadata write failed"),
                          {{QStringLiteral("stderr_tail"),
                            DiagnosticsScrubber::sanitizeMultiline(stderrText, 8)}},
                          {{QStringLiteral("stderr"), stderrText}});
        QFile::remove(pass.outputPath);
        return ended(
            pass, exit.kind == ChildExit::Kind::NotStarted ? Outcome::NotStarted : Outcome::Failed);
    }
    pass.context.logInfo(
        QStringLiteral("embedded metadata written"),
        {{QStringLiteral("file_ext"), DiagnosticsScrubber::fileType(pass.request.path)}});
    return ended(pass, Outcome::Succeeded, place(pass));
}

QFuture<Result> reencode(ProcessRunner *runner, const std::shared_ptr<Pass> &pass)
{
    const Request &request = pass->request;
    ItemChange starting;
    starting.state = DownloadState::encoding();
    starting.statusMessage = QStringLiteral("Converting to h264...");
    starting.progress = 0;
    // Sent before the launch, so that progress from the child cannot be overwritten by this reset
    // to 0.
    pass->context.change(starting);

    const auto onOutput = [pass](const QString &line) {
        // Lines that yield no percentage are skipped and leave the item as it is.
        if (const auto percent = ProgressParser::encodePercent(line, pass->request.duration)) {
            ItemChange change;
            change.progress = *percent;
            change.statusMessage = ProgressParser::encodeStatus(*percent);
            pass->context.change(change);
        }
    };
    // The error lines are kept because finishReencode reports them when the exit status is not 0.
    return runChild(runner, request.ffmpegPath,
                    reencodeArguments(request.path, request.provenanceAddress, request.videoId),
                    onOutput, [pass](const QString &line) { pass->errors.append(line); })
        .then([pass](const ChildExit &exit) { return finishReencode(*pass, exit); });
}

QFuture<Result> tag(ProcessRunner *runner, const std::shared_ptr<Pass> &pass)
{
    const Request &request = pass->request;
    ItemChange starting;
    // The state and progress stay as they are. Tagging asks ffmpeg for no progress, so its
    // standard output is dropped below.
    starting.statusMessage = QStringLiteral("Writing metadata...");
    pass->context.change(starting);

    return runChild(
               runner, request.ffmpegPath,
               tagArguments(request.path, request.provenanceAddress, request.videoId,
                            request.isAudio),
               [](const QString &) {}, [pass](const QString &line) { pass->errors.append(line); })
        .then([pass](const ChildExit &exit) { return finishTagging(*pass, exit); });
}

QFuture<Result> start(ProcessRunner *runner, const Request &request, const StepContext &context,
                      Kind kind)
{
    auto pass = std::make_shared<Pass>();
    pass->request = request;
    pass->context = context;
    pass->kind = kind;
    if (kind == Kind::Reencode) {
        // Must be the path that reencodeArguments names, since the finish step places or removes
        // this file. The same holds for temporaryPath and tagArguments.
        pass->outputPath = reencodePath(request.path);
        return reencode(runner, pass);
    }
    pass->outputPath = temporaryPath(request.path, request.isAudio);
    return tag(runner, pass);
}

} // namespace

QFuture<Result> run(ProcessRunner *runner, const Request &request, const StepContext &context)
{
    if (!needsCodecCheck(request.quality, request.path))
        return start(runner, request, context, Kind::TagOnly);

    // A runner that went away before the codec check ended cancels the check, and with it the
    // pass: it must not be asked to run the media processor.
    const auto cancelledPass = [] {
        Result result;
        result.cancel();
        return result;
    };
    // The continuation returns a future, which unwrap flattens. onCanceled comes after it and so
    // covers a cancelled check, whose continuation is skipped, as well as a cancelled pass.
    // Request and context are captured by value because the caller's references may be gone by
    // then.
    return H264Check::check(runner, request.ffmpegPath, request.path)
        .then([runner, request, context, cancelledPass](H264Check::Verdict verdict) {
            // The item may have stopped being current during the probe; starting now would change
            // its message and launch a needless child.
            if (!context.current())
                return QtFuture::makeReadyFuture(cancelledPass());
            return start(runner, request, context, decide(request.quality, request.path, verdict));
        })
        .unwrap()
        .onCanceled(cancelledPass);
}

} // namespace MediaProcessorPass
