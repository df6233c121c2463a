#include "core/base/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace {

int niceOfThisThread()
{
    return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
}

} // namespace

// Background work takes the lowest priority on its own thread alone: the thread that asked for it
// is lowered, twice asking changes nothing, and the rest of the process keeps its own.
TEST(ThreadPriority, LowersTheCallingThreadAloneToTheLowest)
{
    const int before = niceOfThisThread();
    int lowered = before;
    int again = before;
    std::thread worker([&] {
        ThreadPriority::lowerThisThread();
        lowered = niceOfThisThread();
        ThreadPriority::lowerThisThread();
        again = niceOfThisThread();
    });
    worker.join();
    EXPECT_EQ(lowered, ThreadPriority::kLowest);
    EXPECT_EQ(again, ThreadPriority::kLowest);
    EXPECT_EQ(niceOfThisThread(), before);
}
