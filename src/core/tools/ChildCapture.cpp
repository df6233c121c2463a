/*
 * Runs one tool to its end, blocking the caller, and gathers its standard output. The path must
 * pass the locator's checks before anything starts. Past the time limit, ChildClock decides how
 * much longer the child may go on before it is killed.
 */
#include "core/tools/ChildCapture.h"

#include "core/tools/ChildClock.h"
#include "core/tools/ChildLifetime.h"
#include "core/tools/ToolLocator.h"

#include <QProcess>

namespace ChildCapture {

Capture run(const QString &path, const QStringList &arguments, std::chrono::milliseconds timeLimit)
{
    Capture capture;
    if (!ToolLocator::isExecutableFile(path) || !ToolLocator::pinHolds(path))
        return capture;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    ChildLifetime::endWithParent(process);
    process.start(path, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return capture;
    capture.started = true;
    bool finished = process.waitForFinished(static_cast<int>(timeLimit.count()));
    std::chrono::milliseconds waitedGranted{0};
    while (!finished && process.state() != QProcess::NotRunning) {
        // waitedGranted carries over between rounds, so no wait is paid back twice: if 3000 ms of
        // waiting were granted and the count now stands at 3400, this round adds 400.
        const auto more = ChildClock::extension(process.processId(), timeLimit, waitedGranted);
        if (more <= std::chrono::milliseconds::zero())
            break;
        finished = process.waitForFinished(static_cast<int>(more.count()));
    }
    if (!finished) {
        capture.timedOut = true;
        process.kill();
        process.waitForFinished();
    }
    capture.completed = finished && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    // Read on failure and timeout too, so callers must check completed before relying on the
    // output.
    capture.output = process.readAllStandardOutput();
    return capture;
}

} // namespace ChildCapture
