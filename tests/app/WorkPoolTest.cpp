#include "core/base/WorkPool.h"

#include "HeldWorkers.h"
#include "SettleBetweenTests.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

int niceOfThisThread()
{
    return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
}

// Qt's raster engine splits a fill taller than about a hundred lines across its shared pool and
// waits for every part. With the long work on that pool, each of these paints would wait for the
// held workers, and the test would hang until its time limit.
TEST(WorkPool, PaintingFinishesWhileEveryWorkerIsHeld)
{
    HeldWorkers held;

    QImage filled(64, 2000, QImage::Format_ARGB32_Premultiplied);
    {
        QLinearGradient gradient(0, 0, 0, filled.height());
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, Qt::white);
        QPainter painter(&filled);
        painter.fillRect(filled.rect(), gradient);
    }
    EXPECT_NE(filled.pixel(32, 0), filled.pixel(32, filled.height() - 1));

    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 1000);
    bar.resize(24, 2000);
    QImage rendered(bar.size(), QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::transparent);
    bar.render(&rendered);
    EXPECT_NE(rendered.pixel(12, 1000), qRgba(0, 0, 0, 0));

    // Painted while the long work was still held.
    EXPECT_EQ(WorkPool::instance()->activeThreadCount(), held.count());
}

// Work that hands itself on, as a read hands its index to the next task: what one test left on
// the program's pool ends before the next test starts, and before the process does.
TEST(WorkPool, SettlingBetweenTestsWaitsForTheProgramsWork)
{
    constexpr int kSteps = 500;
    std::atomic<int> done{0};
    std::function<void()> step = [&] {
        if (done.fetch_add(1) + 1 < kSteps)
            WorkPool::instance()->start(step);
    };
    WorkPool::instance()->start(step);
    SettleBetweenTests::settle();
    EXPECT_EQ(done.load(), kSteps);
}

// A folder listing not yet cached sleeps for the disk: on a pool of its own, it runs while every
// worker is held, and the work queued behind those does not wait for the disk as well.
TEST(WorkPool, DiskWorkRunsWhileEveryWorkerIsHeld)
{
    HeldWorkers held;
    QSemaphore ran;
    WorkPool::forDisk()->start([&ran] { ran.release(); });
    // Bounded only so that the fault fails the test rather than hanging it.
    EXPECT_TRUE(ran.tryAcquire(1, 30000));
    EXPECT_EQ(WorkPool::instance()->activeThreadCount(), held.count());
}

// Done means both pools stand empty at once, also where the disk's work hands on to a worker and
// that worker hands on to the disk again.
TEST(WorkPool, WaitingEndsOnceWhatEachPoolHandsTheOtherHasRun)
{
    std::atomic<bool> last{false};
    WorkPool::forDisk()->start([&last] {
        WorkPool::instance()->start([&last] { WorkPool::forDisk()->start([&last] { last = true; }); });
    });
    ASSERT_TRUE(WorkPool::waitForDone());
    EXPECT_TRUE(last.load());
}

// The program's long work runs behind the GUI thread, however it is handed to the pool: Qt's
// raster engine hands the parts of a large fill to threads of its own and waits for them, and at
// the same priority they waited a scheduling slice behind the history list being made.
TEST(WorkPool, WorkRunsBehindTheMainThread)
{
    const int main = niceOfThisThread();
    const int behind = std::min(main + 5, 19);
    // Waited for by a semaphore, not the future: waiting for a future whose task has not started
    // runs it on the waiting thread.
    QSemaphore ran;
    std::atomic<int> seen{-100};
    const auto see = [&](int add) {
        seen = niceOfThisThread() + add;
        ran.release();
    };
    const std::function<void()> ways[] = {
        [&] { WorkPool::run([&] { see(0); }); },
        [&] { WorkPool::run(see, 0); },
        [&] { WorkPool::start([&] { see(0); }); },
        [&] { WorkPool::then(QtFuture::makeReadyFuture(0), see); },
    };
    for (const auto &handOver : ways) {
        // The pool's threads end once it is waited for: each way meets threads not lowered yet.
        ASSERT_TRUE(WorkPool::waitForDone());
        seen = -100;
        handOver();
        ran.acquire();
        EXPECT_EQ(seen.load(), behind);
    }
    WorkPool::waitForDone();
    EXPECT_EQ(niceOfThisThread(), main);
}

// Waiting for a task no thread of the pool has taken yet runs it on the waiting thread: the GUI
// thread that waits so keeps its priority.
TEST(WorkPool, TheMainThreadRunningATaskItWaitsForKeepsItsPriority)
{
    const int main = niceOfThisThread();
    QThread *ranOn = nullptr;
    {
        HeldWorkers held;
        QFuture<int> waited = WorkPool::run([&ranOn] {
            ranOn = QThread::currentThread();
            return niceOfThisThread();
        });
        EXPECT_EQ(waited.result(), main);
    }
    EXPECT_EQ(ranOn, QThread::currentThread());
    EXPECT_EQ(niceOfThisThread(), main);
}

} // namespace
