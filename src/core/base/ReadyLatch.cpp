#include "core/base/ReadyLatch.h"

#include <utility>

QFuture<void> ReadyLatch::future()
{
    QMutexLocker lock(&m_mutex);
    if (m_open)
        return QtFuture::makeReadyFuture();
    QPromise<void> &promise = m_waiting.emplace_back();
    promise.start();
    return promise.future();
}

void ReadyLatch::open()
{
    std::vector<QPromise<void>> waiting;
    {
        QMutexLocker lock(&m_mutex);
        m_open = true;
        waiting = std::exchange(m_waiting, {});
    }
    // Outside the lock: a continuation without a context runs here, and may ask for another.
    for (QPromise<void> &promise : waiting)
        promise.finish();
}

void ReadyLatch::close()
{
    QMutexLocker lock(&m_mutex);
    m_open = false;
}
