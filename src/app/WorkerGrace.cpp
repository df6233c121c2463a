#include "app/WorkerGrace.h"

#include "core/base/WorkPool.h"

#include <QDeadlineTimer>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

namespace WorkerGrace {

void waitOrEnd(int code, int graceMs, const std::function<void()> &beforeEnd)
{
    // One grace for both pools. The program's own first: its long work may still hand a last
    // piece to Qt's pool, while nothing on Qt's pool starts long work.
    const QDeadlineTimer grace(graceMs);
    if (WorkPool::waitForDone(int(grace.remainingTime()))
        && QThreadPool::globalInstance()->waitForDone(int(grace.remainingTime())))
        return;
    if (beforeEnd)
        beforeEnd();
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace WorkerGrace
