#include "core/base/ThreadPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

int niceOfThisThread()
{
    return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
}

} // namespace

// Work behind the rest lowers its own thread alone: the thread that asked is lowered as far as
// asked, asking again (even for more) changes nothing, and the rest of the process keeps its own.
TEST(ThreadPriority, LowersTheCallingThreadAloneAsFarAsAsked)
{
    using ThreadPriority::Lowering;
    const int before = niceOfThisThread();
    const struct
    {
        Lowering lowering;
        int nice;
    } cases[] = {
        {Lowering::Background, std::min(before + 5, ThreadPriority::kLowest)},
        {Lowering::Behind, std::min(before + 10, ThreadPriority::kLowest)},
        {Lowering::Last, ThreadPriority::kLowest},
    };
    for (const auto &c : cases) {
        int lowered = before;
        int again = before;
        std::thread worker([&] {
            ThreadPriority::lowerThisThread(c.lowering);
            lowered = niceOfThisThread();
            ThreadPriority::lowerThisThread(Lowering::Last);
            again = niceOfThisThread();
        });
        worker.join();
        EXPECT_EQ(lowered, c.nice) << int(c.lowering);
        EXPECT_EQ(again, c.nice) << int(c.lowering);
    }
    EXPECT_EQ(niceOfThisThread(), before);
}

// A thread inherits the nice value of the thread that starts it: one started by a thread lowered
// further than it asks for itself stays where it was, rather than counting its own lowering from
// there (a pool's thread started by another pool's would otherwise go lower with each).
TEST(ThreadPriority, CountsFromTheMainThreadNotTheStartingOne)
{
    using ThreadPriority::Lowering;
    const int main = niceOfThisThread();
    int inherited = main;
    int lowered = main;
    std::thread starter([&] {
        ThreadPriority::lowerThisThread(Lowering::Behind);
        std::thread started([&] {
            inherited = niceOfThisThread();
            ThreadPriority::lowerThisThread(Lowering::Background);
            lowered = niceOfThisThread();
        });
        started.join();
    });
    starter.join();
    EXPECT_EQ(inherited, std::min(main + 10, ThreadPriority::kLowest));
    EXPECT_EQ(lowered, inherited);
}
