#include "core/base/WorkPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace WorkPool {

QThreadPool *instance()
{
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setObjectName(QStringLiteral("com.Corvantis.work"));
        made->setMaxThreadCount(QThreadPool::globalInstance()->maxThreadCount());
        // Before Qt waits for its own pool and the application object is gone: a task that
        // posts to it or reads its settings finishes while both are whole.
        qAddPostRoutine([] { instance()->waitForDone(); });
        return made;
    }();
    return pool;
}

bool waitForDone(int msecs)
{
    return instance()->waitForDone(msecs);
}

} // namespace WorkPool
