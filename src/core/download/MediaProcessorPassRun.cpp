/*
 * Runs the media processor over one download, with the argument and path builders declared in
 * MediaProcessorPass.h. run settles the kind of pass, by a codec check where one is needed, and
 * start creates the Pass that the later callbacks share. reencode or tag announces the work and
 * launches the child, and the matching finish function judges its exit. After a status of 0 the
 * output file replaces the download under the download's own path; the other endings remove the
 * output.
 */
#include "base/DiagnosticsScrubber.h"
#include "download/ChildExit.h"
#include "download/MediaProcessorPass.h"
#include "download/ProgressParser.h"
#include "media/FileReplacement.h"
#include "tools/LineBuffer.h"

#include <QFile>
#include <QFuture>

#include <memory>

namespace MediaProcessorPass {

namespace {

// Everything the callbacks need after start has returned. It is held by shared pointer, so it
// lives as long as a callback that may still use it.
struct Pass
{
    Request request;
    StepContext context;
    Kind kind;
    QString outputPath; // the re-encode or temporary file
    LineBuffer errors;
};

Result ended(const Pass &pass, Outcome outcome)
{
    Result result;
    result.kind = pass.kind;
    result.outcome = outcome;
    return result;
}

Result cancelled(const Pass &pass)
{
    // A child stopped midway can leave a partial file behind; removing one that was never written
    // does no harm.
    QFile::remove(pass.outputPath);
    Result result = ended(pass, Outcome::Failed);
    result.cancel();
    return result;
}

Result finishReencode(const Pass &pass, const ChildExit &exit)
{
    // This comes first so that a finished re-encode cannot replace the file of an item that has
    // moved on.
    if (exit.kind == ChildExit::Kind::Abandoned || !pass.context.current())
        return cancelled(pass);
    // Handled before the status, which says something only about a child that ran.
    if (exit.kind == ChildExit::Kind::NotStarted) {
        pass.context.fail(QStringLiteral("h264 re-encode threw"),
                          {{QStringLiteral("error"), exit.error}},
                          {{QStringLiteral("error"), exit.error}});
        QFile::remove(pass.outputPath);
        return ended(pass, Outcome::NotStarted);
    }
    if (exit.status != 0) {
        // The lines were gathered while the child ran; they are joined once here for both sets of
        // details.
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
    // The last step, reached only with status 0, so a failed encode never gets as far as the
    // download.
    FileReplacement::replaceFile(pass.outputPath, pass.request.path);
    return ended(pass, Outcome::Succeeded);
}

Result finishTagging(const Pass &pass, const ChildExit &exit)
{
    if (exit.kind == ChildExit::Kind::Abandoned || !pass.context.current())
        return cancelled(pass);
    // Covers a failed start as well as a bad exit, with one message for both.
    if (exit.kind != ChildExit::Kind::Exited || exit.status != 0) {
        const QString stderrText = pass.errors.joined(QStringLiteral("\n"));
        pass.context.fail(QStringLiteral("embedded metadata write failed"),
                          {{QStringLiteral("stderr_tail"),
                            DiagnosticsScrubber::sanitizeMultiline(stderrText, 8)}},
                          {{QStringLiteral("stderr"), stderrText}});
        QFile::remove(pass.outputPath);
        // The report above does not name the cause, so the outcome keeps "not started" apart from
        // "failed".
        return ended(
            pass, exit.kind == ChildExit::Kind::NotStarted ? Outcome::NotStarted : Outcome::Failed);
    }
    pass.context.logInfo(
        QStringLiteral("embedded metadata written"),
        {{QStringLiteral("file_ext"), DiagnosticsScrubber::fileType(pass.request.path)}});
    FileReplacement::replaceFile(pass.outputPath, pass.request.path);
    return ended(pass, Outcome::Succeeded);
}

QFuture<Result> reencode(ProcessRunner *runner, const std::shared_ptr<Pass> &pass)
{
    const Request &request = pass->request;
    ItemChange starting;
    starting.state = DownloadState::encoding();
    starting.statusMessage = QStringLiteral("Converting to h264...");
    starting.progress = 0;
    // The item shows the new state at 0 before the first progress line can arrive.
    pass->context.change(starting);

    // Holds the shared Pass because lines arrive after this function has returned. A line without
    // a percentage changes nothing.
    const auto onOutput = [pass](const QString &line) {
        if (const auto percent = ProgressParser::encodePercent(line, pass->request.duration)) {
            ItemChange change;
            change.progress = *percent;
            change.statusMessage = ProgressParser::encodeStatus(*percent);
            pass->context.change(change);
        }
    };
    // Standard output drives the progress, while the error lines are stored for finishReencode.
    return runChild(runner, request.ffmpegPath,
                    reencodeArguments(request.path, request.provenanceAddress, request.videoId),
                    onOutput, [pass](const QString &line) { pass->errors.append(line); })
        .then([pass](const ChildExit &exit) { return finishReencode(*pass, exit); });
}

QFuture<Result> tag(ProcessRunner *runner, const std::shared_ptr<Pass> &pass)
{
    const Request &request = pass->request;
    ItemChange starting;
    // Only the message is set; fields left empty in an ItemChange keep the item's state and
    // progress.
    starting.statusMessage = QStringLiteral("Writing metadata...");
    pass->context.change(starting);

    // Standard output is ignored, since tagArguments requests no progress on it.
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
    // Each run gets a Pass of its own, so error lines of different downloads do not mix.
    auto pass = std::make_shared<Pass>();
    pass->request = request;
    pass->context = context;
    pass->kind = kind;
    if (kind == Kind::Reencode) {
        pass->outputPath = reencodePath(request.path);
        return reencode(runner, pass);
    }
    // Set before the child starts, and built from the same path and audio flag that tagArguments
    // uses, so that both mean the same file.
    pass->outputPath = temporaryPath(request.path, request.isAudio);
    return tag(runner, pass);
}

} // namespace

QFuture<Result> run(ProcessRunner *runner, const Request &request, const StepContext &context)
{
    // The kind is already certain here, so no probe is run.
    if (!needsCodecCheck(request.quality, request.path))
        return start(runner, request, context, Kind::TagOnly);

    // A runner that went away before ffprobe ended cancels the check, and with it the pass: it
    // must not be asked to run the media processor.
    const auto cancelledPass = [] {
        Result result;
        result.cancel();
        return result;
    };
    return H264Check::check(runner, H264Check::ffprobePath(request.ffmpegPath), request.path)
        .then([runner, request, context, cancelledPass](H264Check::Verdict verdict) {
            // Time has passed since the probe began. An item that is no longer current ends here,
            // before start changes its message.
            if (!context.current())
                return QtFuture::makeReadyFuture(cancelledPass());
            // A Default-quality "a.webm" with the verdict H264 is only tagged; with another
            // verdict it is re-encoded.
            return start(runner, request, context, decide(request.quality, request.path, verdict));
        })
        .unwrap()
        .onCanceled(cancelledPass);
}

} // namespace MediaProcessorPass
