#include "core/base/WorkPool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>

namespace WorkPool {

namespace {

QThreadPool *made(const QString &name, void (*waitForIt)())
{
    auto *pool = new QThreadPool;
    pool->setObjectName(name);
    pool->setMaxThreadCount(QThreadPool::globalInstance()->maxThreadCount());
    // Before Qt waits for its own pool and the application object is gone: a task that posts to
    // it or reads its settings finishes while both are whole.
    qAddPostRoutine(waitForIt);
    return pool;
}

} // namespace

QThreadPool *instance()
{
    static QThreadPool *const pool = made(QStringLiteral("com.Corvantis.work"), [] { instance()->waitForDone(); });
    return pool;
}

QThreadPool *forDisk()
{
    static QThreadPool *const pool = made(QStringLiteral("com.Corvantis.disk"), [] { forDisk()->waitForDone(); });
    return pool;
}

bool waitForDone(int msecs)
{
    const QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msecs));
    // A task of either pool may hand on to the other as it ends: waited for until neither holds a
    // task, the one waited for first looked at again last.
    for (;;) {
        if (!forDisk()->waitForDone(int(deadline.remainingTime()))
            || !instance()->waitForDone(int(deadline.remainingTime())))
            return false;
        if (forDisk()->activeThreadCount() == 0 && instance()->activeThreadCount() == 0
            && forDisk()->activeThreadCount() == 0)
            return true;
    }
}

void start(std::function<void()> work, int priority)
{
    instance()->start(behind(std::move(work)), priority);
}

} // namespace WorkPool
