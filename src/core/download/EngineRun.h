#pragma once

#include "core/download/DownloadPlan.h"
#include "core/download/StepContext.h"
#include "core/download/StepResult.h"
#include "core/tools/ProcessRunner.h"

#include <QFuture>
#include <QString>

// The engine's download of one planned file: progress from its output lines, its standard error
// for the failure texts, and the search for the file it wrote.
namespace EngineRun {

struct Request
{
    QString enginePath;
    DownloadPlan::Plan plan;
    QString videoId;   // as the probe reported it
    QString outputDir; // the library folder the plan writes into
};

// The texts of the engine run's failures.
inline const QString downloadFailedErrorText =
    QStringLiteral("Download failed. Try Update Core (yt-dlp) in help/faq.");
inline const QString downloadFailedText = QStringLiteral("Download failed");
inline const QString fileNotFoundErrorText = QStringLiteral("File not found after download");
inline const QString fileNotFoundText = QStringLiteral("File not found");

struct Result : StepResult
{
    QString filename; // the file the engine wrote, inside the library folder
    QString path;     // the library folder and the file name
};

// Runs the engine on the caller's runner (recorded by the caller as its current runner, its
// environment carrying the egress proxy). While
// it runs the item shows "Downloading..." with its progress, or merging once the engine combines
// streams. When the item is no longer current once the engine has ended, the engine's unfinished
// files of this download are removed and the step ends cancelled. Call on the runner's thread.
// See ChildExit.h for the runner's lifetime.
QFuture<Result> run(ProcessRunner *runner, const Request &request, const StepContext &context);

} // namespace EngineRun
