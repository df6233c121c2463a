#include "app/WorkerGrace.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

// Quitting while a worker of the shared pool never finishes: the process ends with the quit's own
// status once the grace period is over. Run in a child process, which a worker that kept it alive
// would leave to its alarm.
TEST(WorkerGrace, AWorkerThatNeverFinishesDoesNotKeepTheProcessAlive)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(30);
            static QSemaphore never;
            QThreadPool::globalInstance()->start([] { never.acquire(); });
            WorkerGrace::waitOrEnd(3, 200, [] { std::fputs("ended with workers still running\n", stderr); });
            std::exit(0);
        },
        testing::ExitedWithCode(3), "ended with workers still running");
}

// Workers that finish within the grace period are waited for, and the run goes on to its normal end.
TEST(WorkerGrace, WorkersThatFinishInTimeAreWaitedFor)
{
    QSemaphore finished;
    QThreadPool::globalInstance()->start([&finished] {
        QThread::msleep(100);
        finished.release();
    });
    bool ended = false;
    WorkerGrace::waitOrEnd(3, 10000, [&ended] { ended = true; });
    EXPECT_FALSE(ended);
    EXPECT_EQ(finished.available(), 1);
}

} // namespace
