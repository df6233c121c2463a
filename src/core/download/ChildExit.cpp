#include "core/download/ChildExit.h"

#include <utility>

QFuture<ChildExit> runChild(ProcessRunner *runner, const QString &executablePath,
                            const QStringList &arguments, ProcessRunner::LineHandler onOutput,
                            ProcessRunner::LineHandler onError)
{
    // Continuations without a context run where the run's promise finishes, on the runner's
    // thread; they only translate the result, so they need nothing that could go away. The
    // cancel handler comes before the failure handlers: Qt 6.4's failure handler cannot take a
    // future that was cancelled without an exception.
    return runner->run(executablePath, arguments, {}, std::move(onOutput), std::move(onError))
        .then([](int status) { return ChildExit{ChildExit::Kind::Exited, status, {}}; })
        .onCanceled([] { return ChildExit{ChildExit::Kind::Abandoned, 0, {}}; })
        .onFailed([](const ProcessLaunchError &error) {
            return ChildExit{ChildExit::Kind::NotStarted, 0, error.message()};
        })
        .onFailed([] {
            return ChildExit{ChildExit::Kind::NotStarted, 0,
                             QStringLiteral("The program could not be started")};
        });
}
