// A child's time limit is counted in the time it could run: a child that waited behind busier work
// (as the fingerprints' and the library scan's children do on a busy machine) finishes, one that
// runs on is still stopped. Both ways a child is run under a limit are held to it.
#include "WaitFor.h"

#include "core/tools/ChildCapture.h"
#include "core/tools/ProcessRunner.h"

#include <QFile>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString shell = QStringLiteral("/bin/sh");
// About 5 ms of a processor's time, then "done".
const QString counting = QStringLiteral("i=0; while [ $i -lt 4000 ]; do i=$((i+1)); done; echo done");
const QString endless = QStringLiteral("while :; do :; done");

enum class Runner { Capture, ProcessRunner };

const char *nameOf(Runner runner)
{
    return runner == Runner::Capture ? "ChildCapture" : "ProcessRunner";
}

struct Outcome
{
    bool completed = false;
    bool timedOut = false;
    QString output;
};

// Runs the script on the calling thread, which the child inherits its priority and processors
// from.
Outcome runScript(Runner runner, const QString &script, std::chrono::milliseconds limit)
{
    const QStringList arguments{QStringLiteral("-c"), script};
    Outcome outcome;
    if (runner == Runner::Capture) {
        const ChildCapture::Capture capture = ChildCapture::run(shell, arguments, limit);
        outcome.completed = capture.completed;
        outcome.timedOut = capture.timedOut;
        outcome.output = QString::fromUtf8(capture.output).trimmed();
        return outcome;
    }
    ProcessRunner process;
    process.setTimeLimit(limit);
    const int status = process.runBlocking(
        shell, arguments, {}, [&outcome](const QString &line) { outcome.output += line; }, [](const QString &) {});
    outcome.timedOut = process.timedOut();
    outcome.completed = status == 0 && !outcome.timedOut;
    return outcome;
}

int firstAllowedProcessor()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            return cpu;
    }
    return 0;
}

void pinThisThread(int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ::sched_setaffinity(0, sizeof one, &one);
}

// Work at the program's own priority that keeps one processor busy while it is there: several
// threads, so that a thread at the lowest priority beside them waits longer for each turn than
// its limit lasts.
class BusyProcessor
{
public:
    explicit BusyProcessor(int cpu)
    {
        for (std::thread &thread : m_threads) {
            thread = std::thread([this, cpu] {
                pinThisThread(cpu);
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~BusyProcessor()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::array<std::thread, 4> m_threads;
};

bool systemCountsWaits()
{
    return QFile::exists(QStringLiteral("/proc/self/schedstat"));
}

} // namespace

TEST(ChildClockTest, AChildHeldBackByBusierWorkFinishesBeyondItsLimit)
{
    if (!systemCountsWaits())
        GTEST_SKIP() << "this kernel keeps no count of the time a thread waits for a processor";
    const int cpu = firstAllowedProcessor();
    for (const Runner runner : {Runner::Capture, Runner::ProcessRunner}) {
        // At the lowest priority beside four busy threads on its one processor, the child gets
        // about a three-hundredth of it, in turns far apart: its 5 ms of work take seconds, far
        // past its limit, and it waits longer for a turn than the limit lasts.
        const BusyProcessor busy(cpu);
        Outcome outcome;
        ASSERT_TRUE(runOnOwnThread([&] {
            pinThisThread(cpu);
            ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 19);
            outcome = runScript(runner, counting, 200ms);
        })) << nameOf(runner);
        EXPECT_TRUE(outcome.completed) << nameOf(runner);
        EXPECT_FALSE(outcome.timedOut) << nameOf(runner);
        EXPECT_EQ(outcome.output, QStringLiteral("done")) << nameOf(runner);
    }
}

TEST(ChildClockTest, AChildThatRunsOnIsStoppedOnceItHasRunItsLimit)
{
    for (const Runner runner : {Runner::Capture, Runner::ProcessRunner}) {
        Outcome outcome;
        ASSERT_TRUE(runOnOwnThread([&] { outcome = runScript(runner, endless, 300ms); })) << nameOf(runner);
        EXPECT_FALSE(outcome.completed) << nameOf(runner);
        EXPECT_TRUE(outcome.timedOut) << nameOf(runner);
    }
}
