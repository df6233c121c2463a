#include "app/WorkerGrace.h"

#include "core/base/WorkPool.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

// The program's long work runs on its own pool and Qt's painting on the shared one: quitting
// gives a worker of either the same grace.
struct PoolCase
{
    const char *name;
    QThreadPool *(*pool)();
};

class WorkersOfEitherPool : public ::testing::TestWithParam<PoolCase>
{
};

INSTANTIATE_TEST_SUITE_P(Pools, WorkersOfEitherPool,
                         ::testing::Values(PoolCase{"ProgramsOwn", &WorkPool::instance},
                                           PoolCase{"QtShared", &QThreadPool::globalInstance}),
                         [](const ::testing::TestParamInfo<PoolCase> &info) { return std::string(info.param.name); });

// Quitting while a worker never finishes: the process ends with the quit's own status once the
// grace period is over. Run in a child process, which a worker that kept it alive would leave to
// its alarm.
TEST_P(WorkersOfEitherPool, AWorkerThatNeverFinishesDoesNotKeepTheProcessAlive)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QThreadPool *(*const pool)() = GetParam().pool;
    EXPECT_EXIT(
        {
            alarm(30);
            static QSemaphore never;
            pool()->start([] { never.acquire(); });
            WorkerGrace::waitOrEnd(3, 200, [] { std::fputs("ended with workers still running\n", stderr); });
            std::exit(0);
        },
        testing::ExitedWithCode(3), "ended with workers still running");
}

// Workers that finish within the grace period are waited for, and the run goes on to its normal end.
TEST_P(WorkersOfEitherPool, WorkersThatFinishInTimeAreWaitedFor)
{
    QSemaphore finished;
    GetParam().pool()->start([&finished] {
        QThread::msleep(100);
        finished.release();
    });
    bool ended = false;
    WorkerGrace::waitOrEnd(3, 10000, [&ended] { ended = true; });
    EXPECT_FALSE(ended);
    EXPECT_EQ(finished.available(), 1);
}

} // namespace
