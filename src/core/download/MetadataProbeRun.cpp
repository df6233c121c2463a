/*
 * Runs the engine as a child process and turns its finished run into a Result. run() gives the
 * child two line callbacks, one filling a collector and the other an error buffer, and finish()
 * reads both once the exit is known. finish() sorts the outcome in a fixed order: cancelled, not
 * started, failed or too short, unreadable, and only then success. Each failure goes both to the
 * context and into the Result, while a cancelled run touches the Result alone.
 */
#include "download/ChildExit.h"
#include "download/MetadataProbe.h"
#include "tools/LineBuffer.h"
#include "tools/LineCollector.h"

#include <cmath>
#include <limits>
#include <memory>

namespace MetadataProbe {

namespace {

// Whole seconds toward zero; a duration too large for the integer type is written at its limit.
QString wholeSeconds(double seconds)
{
    // The largest qint64 has no exact double and rounds up to 2^63, so the test needs ">=": a
    // duration of exactly 2^63 would otherwise reach the cast, which is undefined outside the
    // integer's range. Within the range 59.9 gives "59" and -59.9 gives "-59".
    constexpr double limit = static_cast<double>(std::numeric_limits<qint64>::max());
    if (std::abs(seconds) >= limit)
        return QString::number(seconds < 0 ? std::numeric_limits<qint64>::min()
                                           : std::numeric_limits<qint64>::max());
    return QString::number(static_cast<qint64>(std::trunc(seconds)));
}

Result finish(const ChildExit &exit, const QStringList &lines, const LineBuffer &errors,
              const QString &url, const QString &listedTitle, const StepContext &context)
{
    Result result;
    // Tested before anything else, so that a run nobody waits for any more neither logs a failure
    // nor changes the item.
    if (exit.kind == ChildExit::Kind::Abandoned || !context.current()) {
        result.cancel();
        return result;
    }
    if (exit.kind == ChildExit::Kind::NotStarted) {
        context.fail(QStringLiteral("metadata fetch threw"),
                     {{QStringLiteral("error"), exit.error}},
                     {{QStringLiteral("error"), exit.error}});
        result.fail({connectFailedText, fetchFailedText, std::nullopt});
        return result;
    }

    const StepContext::Details lineCount{
        {QStringLiteral("output_lines"), QString::number(lines.size())}};
    const Output output = parse(lines);
    // A non-zero exit counts as a failed fetch even if all twelve lines arrived. Only this failure
    // passes on the end of the engine's error lines, joined into one text.
    if (exit.status != 0 || output.status == Output::Status::TooFewLines) {
        context.fail(QStringLiteral("metadata fetch failed"), lineCount);
        result.fail({connectFailedText, fetchFailedText, fetchFailedText,
                     errors.tail(5).join(QLatin1Char('\n'))});
        return result;
    }
    if (output.status == Output::Status::MissingVideoId
        || output.status == Output::Status::Malformed) {
        context.fail(QStringLiteral("metadata parse failed"), lineCount);
        result.fail({parseFailedErrorText, parseFailedText, parseFailedText});
        return result;
    }

    result.media = interpret(output, url, listedTitle);
    const VideoMetadata &metadata = result.media.metadata;
    context.logInfo(QStringLiteral("metadata resolved"),
                    {{QStringLiteral("extractor"), metadata.extractor.value_or(QString())},
                     {QStringLiteral("vcodec"), metadata.vcodec},
                     {QStringLiteral("duration"), wholeSeconds(metadata.duration)}});

    // The title goes out as a change of its own, before the one that sets the state and resets the
    // progress.
    ItemChange titled;
    titled.title = Graphemes::prefix(metadata.title, 40);
    titled.fullTitle = metadata.title;
    context.change(titled);
    ItemChange preparing;
    preparing.state = DownloadState::downloading();
    preparing.progress = 0;
    preparing.statusMessage = QStringLiteral("Preparing download...");
    context.change(preparing);
    return result;
}

} // namespace

QFuture<Result> run(ProcessRunner *runner, const QString &enginePath, const QString &url,
                    const StepContext &context, const QString &listedTitle,
                    const QStringList &engineOptions)
{
    // Shared by the line callbacks and the continuation, so both buffers outlive this call and
    // last until the exit has been read.
    auto collector = std::make_shared<LineCollector>();
    auto errors = std::make_shared<LineBuffer>();
    // The extra options must stand before arguments(url), which ends with "--" and the address;
    // after "--" they would be read as addresses.
    return runChild(
               runner, enginePath, engineOptions + arguments(url),
               [collector](const QString &line) { collector->append(line); },
               [errors](const QString &line) { errors->append(line); })
        .then([collector, errors, url, listedTitle, context](const ChildExit &exit) {
            return finish(exit, collector->lines(), *errors, url, listedTitle, context);
        });
}

} // namespace MetadataProbe
