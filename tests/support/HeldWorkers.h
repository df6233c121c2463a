#pragma once

#include "core/base/WorkPool.h"

#include <QSemaphore>
#include <QThreadPool>

// Every thread of the program's pool held by long work that waits for the test, as a long read
// of the library does for seconds: what is asked of the pool meanwhile waits. Released when it
// goes, and waited for.
class HeldWorkers
{
public:
    HeldWorkers()
        : m_count(WorkPool::instance()->maxThreadCount())
    {
        for (int i = 0; i < m_count; ++i)
            WorkPool::instance()->start([this] {
                m_started.release();
                m_release.acquire();
            });
        m_started.acquire(m_count);
    }
    ~HeldWorkers()
    {
        m_release.release(m_count - m_released);
        WorkPool::waitForDone();
    }
    // Lets one thread go, to the work asked of the pool first.
    void releaseOne()
    {
        if (m_released < m_count) {
            ++m_released;
            m_release.release();
        }
    }
    HeldWorkers(const HeldWorkers &) = delete;
    HeldWorkers &operator=(const HeldWorkers &) = delete;

    int count() const { return m_count; }

private:
    const int m_count;
    int m_released = 0;
    QSemaphore m_started;
    QSemaphore m_release;
};
