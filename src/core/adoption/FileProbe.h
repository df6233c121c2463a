#pragma once

#include "core/records/SourceCategory.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What the media processor says of an outside file when asked to read it ("-i" and the path, no
// output): the recording date, camera, maker, encoder and track handler in its report on standard
// error, and whether they describe camera-original footage. The adoption sheet starts the probe
// when it opens and fills its probe fields from the result.
//
// run() blocks until the processor has ended or been stopped: call it on a worker thread, never
// on the GUI thread. parseReport() is pure; any thread.
namespace FileProbe {

// A processor that chokes on a file is stopped after this long, like the other metadata runs.
inline constexpr std::chrono::milliseconds defaultTimeLimit{std::chrono::seconds(30)};

// The values read from one report; empty where the report gave none.
struct Report
{
    QString date; // "YYYY-MM-DD" as written (its first ten characters, holding two "-")
    QString camera;
    QString make;
    QString encoder;
    QString handlerName;

    friend bool operator==(const Report &, const Report &) = default;
};

// The probe's answer: the report's values and the category they give.
struct Result
{
    Report report;
    std::optional<SourceCategory> category;
};

// The processor's arguments for the file at `path` (made absolute, so it never reads as an
// option or a protocol).
QStringList arguments(const QString &path);

// Reads the report line by line; for each value the first line that gives it wins. A line's key
// text is the whole line trimmed and lower-cased, its value what follows its first ":", trimmed.
Report parseReport(const QString &report);

// Runs the media processor the downloads run (BinaryManager::ffmpegToRun(); the tool folder's
// copy only when it passes its pin check) on the file and reads its report. Nothing when the file
// does not exist, there is no executable processor, or the tool folder's copy fails its pin: the
// sheet then keeps its fields. A processor that cannot start, or is stopped at `timeLimit`,
// gives an empty report.
std::optional<Result> run(const QString &path, std::chrono::milliseconds timeLimit = defaultTimeLimit);

} // namespace FileProbe
