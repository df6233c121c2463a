#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/base/WorkPool.h"

// How long a test waits for an event before it gives up on it. A limit only decides when a test
// that is failing anyway says so: it is far above what the slowest loaded machine takes, so that a
// passing test never depends on the machine's speed.
inline constexpr int kEventLimitMs = 60000;

// Turns the event loop until `done` holds or `ms` of real time have passed, and answers whether it
// holds: the tests' one way to wait for what a worker, a child process or a timer finishes.
[[nodiscard]] inline bool waitFor(const std::function<bool()> &done, int ms = kEventLimitMs)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QTest::qWait(10);
    }
    return true;
}

// Runs `work` on a thread of its own while this thread's loop turns (the work may hand calls over
// to it), and answers whether it ended within `ms`. Work that has not is still waited for before
// this returns, however long it takes: what it uses belongs to the case that called, which may
// not end before it.
[[nodiscard]] inline bool runOnOwnThread(std::function<void()> work, int ms = kEventLimitMs)
{
    const std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->start();
    const auto finished = [&thread] { return thread->isFinished(); };
    const bool ended = waitFor(finished, ms);
    while (!waitFor(finished)) {
    }
    thread->wait();
    return ended;
}

// Turns the loop until a timer of `ms`, started now, has fired. A timer of at most that interval
// started before now fires first (a coarse one up to a twentieth late): how a case shows that a
// timer which must not be started was not, or that one started before has had its time.
[[nodiscard]] inline bool waitOutTimer(int ms)
{
    bool fired = false;
    QTimer::singleShot(ms + ms / 20 + 1, Qt::PreciseTimer, [&fired] { fired = true; });
    return waitFor([&fired] { return fired; });
}

namespace WaitForDetail {

// Counts the events delivered on the GUI thread.
class DeliveredEvents final : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++count;
        return false;
    }
    quint64 count = 0;
};

} // namespace WaitForDetail

// Delivers what is pending on this thread (posted events, timers already due), and what that
// posts or starts in turn, until a pass delivers nothing: the answers that continuations hand on,
// the zero timers that start the next step, and the layout passes that changes ask for.
inline void deliverPending()
{
    WaitForDetail::DeliveredEvents delivered;
    QCoreApplication::instance()->installEventFilter(&delivered);
    // Bounded for a loop that posts to itself forever (an animation), which is left running.
    for (int pass = 0; pass < 1000; ++pass) {
        const quint64 before = delivered.count;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        if (delivered.count == before)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&delivered);
}

// Lets every job on the program's pool and on Qt's shared one end and delivers to this thread what
// they posted, again while that starts more: afterwards no answer of work started before can
// arrive. A case that checks that something does not happen waits for this rather than for a time.
inline void drainSharedPool()
{
    QThreadPool *shared = QThreadPool::globalInstance();
    do {
        WorkPool::waitForDone();
        shared->waitForDone();
        deliverPending();
    } while (WorkPool::instance()->activeThreadCount() > 0 || shared->activeThreadCount() > 0);
}
