#pragma once

#include <QFuture>
#include <QMutex>
#include <QPromise>

#include <vector>

// A moment that several wait for at once (a store's load, a library's first read), each with a
// future of its own. Qt keeps one continuation per future: a second `then` on a future that two
// waiters shared replaced the first one's, which was never called (a history list whose sources
// loaded while a second list opened showed "loading" for good). Any thread.
class ReadyLatch
{
    Q_DISABLE_COPY_MOVE(ReadyLatch)

public:
    ReadyLatch() = default;
    // The futures still waiting are canceled: their continuations are not called.
    ~ReadyLatch() = default;

    // A future of the caller's own: finished already while the latch is open, else when it opens.
    QFuture<void> future();
    // Finishes every future handed out; those asked for from now on are finished already.
    void open();
    // Futures asked for from now on wait for the next open().
    void close();

private:
    mutable QMutex m_mutex;
    bool m_open = false;
    std::vector<QPromise<void>> m_waiting;
};
