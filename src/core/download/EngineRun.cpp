/*
 * Starts the engine as a child process, turns its output lines into changes of the queue item and
 * its exit into a Result. Output goes through a DownloadTracker while the child runs; standard
 * error is collected on the side and read only once the child has ended. finish() then settles the
 * outcome in a fixed order: cancelled, not started, nonzero exit, file missing, success.
 */
#include "core/download/EngineRun.h"

#include "core/base/DiagnosticsScrubber.h"
#include "core/download/ChildExit.h"
#include "core/download/DownloadTracker.h"
#include "core/download/OutputFileSearch.h"
#include "core/tools/LineBuffer.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace EngineRun {

namespace {

const QString downloadingText = QStringLiteral("Downloading...");
const QString combiningText =
    QStringLiteral("Combining audio and video... this can take a bit for longer videos.");

void showLine(DownloadTracker &tracker, const QString &line, const StepContext &context)
{
    // One line can carry both effects. Progress is sent first and merging second, so the item ends
    // up with the merging text.
    const DownloadTracker::LineEffect effect = tracker.read(line);
    if (effect.progress) {
        ItemChange change;
        change.progress = *effect.progress;
        change.statusMessage = downloadingText;
        context.change(change);
    }
    if (effect.merging) {
        ItemChange change;
        change.state = DownloadState::merging();
        change.statusMessage = combiningText;
        context.change(change);
    }
}

void removePartialFiles(const Request &request)
{
    const QDir dir(request.outputDir);
    for (const QString &name :
         OutputFileSearch::partialFiles(request.outputDir, request.plan.outputBase))
        QFile::remove(dir.filePath(name));
}

StepFailure downloadFailure(const QString &failedDownloadError)
{
    return {downloadFailedErrorText, downloadFailedText, failedDownloadError, failedDownloadError};
}

Result finish(const ChildExit &exit, const LineBuffer &errors, const Request &request,
              const StepContext &context)
{
    Result result;
    // Comes before any look at the exit status: an item that is no longer current ends cancelled
    // even when the engine exited with 0, and no failure is reported for it.
    if (exit.kind == ChildExit::Kind::Abandoned || !context.current()) {
        removePartialFiles(request);
        result.cancel();
        return result;
    }

    // The last lines of standard error serve two readers: the scrubbed copy goes into the first
    // set of diagnostic details, the unscrubbed one into the second set and into the failure the
    // step returns.
    const QString tail = errors.tail(5).join(QLatin1Char('\n'));
    const QString scrubbedTail = DiagnosticsScrubber::sanitizeMultiline(tail, 8);
    // A failed run's fetched bytes (parts, fragments, unmerged formats) are no file of the
    // library: they go as a cancelled run's do.
    if (exit.kind == ChildExit::Kind::NotStarted || exit.status != 0)
        removePartialFiles(request);
    if (exit.kind == ChildExit::Kind::NotStarted) {
        context.fail(
            QStringLiteral("download subprocess threw"),
            {{QStringLiteral("error"), exit.error}, {QStringLiteral("stderr_tail"), scrubbedTail}},
            {{QStringLiteral("error"), exit.error}, {QStringLiteral("stderr"), tail}});
        // A child that never started has often written nothing, so the runner's own error stands
        // in for an empty tail.
        result.fail(downloadFailure(tail.isEmpty() ? exit.error : tail));
        return result;
    }
    if (exit.status != 0) {
        context.fail(QStringLiteral("download subprocess exited nonzero"),
                     {{QStringLiteral("exit_code"), QString::number(exit.status)},
                      {QStringLiteral("stderr_tail"), scrubbedTail}},
                     {{QStringLiteral("stderr"), tail}});
        // Here there is no runner error to fall back on: exit status 1 with silent standard error
        // gives just "Download failed".
        result.fail(downloadFailure(tail.isEmpty() ? downloadFailedText : tail));
        return result;
    }

    // Exit status 0 alone is not success. The file name is looked up by video id in the output
    // folder, and without a match the step fails.
    const std::optional<QString> found =
        OutputFileSearch::findOutputFile(request.outputDir, request.videoId);
    if (!found) {
        context.fail(QStringLiteral("download finished but file was not found"), {});
        result.fail({fileNotFoundErrorText, fileNotFoundText, fileNotFoundErrorText});
        return result;
    }
    result.filename = *found;
    result.path = QDir(request.outputDir).filePath(*found);
    return result;
}

} // namespace

QFuture<Result> run(ProcessRunner *runner, const Request &request, const StepContext &context)
{
    // Shared ownership, because the line callbacks and the continuation run after this function
    // has returned. The error buffer is filled by one callback and read by finish(), so both must
    // hold the same object.
    auto tracker = std::make_shared<DownloadTracker>();
    auto errors = std::make_shared<LineBuffer>();
    return runChild(
               runner, request.enginePath, request.plan.arguments,
               [tracker, context](const QString &line) { showLine(*tracker, line, context); },
               [errors](const QString &line) { errors->append(line); })
        .then([errors, request, context](const ChildExit &exit) {
            return finish(exit, *errors, request, context);
        });
}

} // namespace EngineRun
