#include "core/media/MediaProcessorRun.h"

#include "core/tools/BinaryManager.h"
#include "core/tools/ProcessRunner.h"

namespace MediaProcessorRun {

QFuture<bool> succeeded(const QStringList &arguments, std::chrono::milliseconds timeLimit)
{
    const QString ffmpeg = BinaryManager::resolvedFFmpegPath();
    if (ffmpeg.isEmpty())
        return QtFuture::makeReadyFuture(false);
    // The runner must outlive its run; it goes once the answer is known, from its own thread.
    auto *runner = new ProcessRunner;
    runner->setTimeLimit(timeLimit);
    return runner->run(ffmpeg, arguments, {}, {}, {})
        .then(runner, [runner](int status) {
            runner->deleteLater();
            return status == 0 && !runner->timedOut();
        })
        .onFailed(runner, [runner] {
            runner->deleteLater();
            return false;
        });
}

} // namespace MediaProcessorRun
