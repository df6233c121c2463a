#pragma once

#include <QFuture>
#include <QStringList>

#include <chrono>

// One short run of the media processor whose only answer is whether it worked: a child process
// under a time limit, its runner gone once the run ends.
namespace MediaProcessorRun {

// Starts the run and returns at once. The future yields true only for a run that exited with 0
// within `timeLimit`; false without a media processor, for a child that could not start, a
// failed run or one stopped by the limit. Call it on a thread with an event loop.
QFuture<bool> succeeded(const QStringList &arguments, std::chrono::milliseconds timeLimit);

} // namespace MediaProcessorRun
