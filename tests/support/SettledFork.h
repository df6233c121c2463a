#pragma once

#include "SettleBetweenTests.h"

#include "WaitFor.h"

#include "core/base/DiagnosticsManager.h"
#include "core/base/ErrorLogger.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace SettledFork {

// Whether every other thread of this process sleeps. The drains below let their pools' threads
// go, and a thread goes on running after its pool has let it go: its own and the sanitizers'
// records of it are freed as it ends, taking the allocator's locks. A thread that sleeps is
// parked on a lock or a condition of its own, between its allocations.
inline bool otherThreadsSleep()
{
    const QByteArray self = QByteArray::number(::gettid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task.toLatin1() == self)
            continue;
        QFile stat(tasks.filePath(task) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // ended since the listing
        const QByteArray fields = stat.readAll();
        // The state follows the name, which may itself hold a parenthesis.
        const qsizetype nameEnd = fields.lastIndexOf(')');
        if (nameEnd >= 0 && fields.mid(nameEnd + 2, 1) != "S")
            return false;
    }
    return true;
}

// fork() once the work this process left on the shared pool has ended and its posted events are
// delivered. A child that runs the product's code needs the allocator's locks and the library's
// state as no other thread holds them: a thread caught halfway does not exist in the child, and
// what it held stays held there for ever. glibc's allocator takes its locks around a fork; the
// sanitizers' allocator does not, and a child hung in it during a library's read. The logs' own
// writers count too: a line being written holds the allocator for a moment.
[[nodiscard]] inline pid_t fork()
{
    SettleBetweenTests::settle();
    // The error log's writer hands its lines on to the diagnostics, so it goes first.
    ErrorLogger::flush();
    DiagnosticsManager::shared().flush();
    // Without turning the loop, which could hand the pools new work.
    const QDeadlineTimer limit(kEventLimitMs);
    while (!otherThreadsSleep() && !limit.hasExpired())
        ::usleep(1000);
    return ::fork();
}

} // namespace SettledFork
