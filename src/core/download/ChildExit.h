#pragma once

#include "core/tools/ProcessRunner.h"

#include <QFuture>
#include <QString>
#include <QStringList>

// How one child process of a pipeline step ended.
struct ChildExit
{
    enum class Kind {
        Exited,     // the child ran and ended with `status` (15 when it was stopped)
        NotStarted, // the child could not be started; `error` says why
        Abandoned,  // the runner went away before the child ended
    };

    Kind kind = Kind::Exited;
    int status = 0;
    QString error;
};

// Runs the child on the caller's runner, with no environment of its own, and reports how it
// ended; the future never fails. The lines and the result arrive on the runner's thread.
//
// The steps built on it finish their futures from within the runner's own handling of the
// child's end, so a continuation on the same thread runs inside it: release the runner there
// with deleteLater(), never delete. A runner destroyed while its child runs stops the child and
// ends the step as cancelled.
QFuture<ChildExit> runChild(ProcessRunner *runner, const QString &executablePath,
                            const QStringList &arguments, ProcessRunner::LineHandler onOutput,
                            ProcessRunner::LineHandler onError);
