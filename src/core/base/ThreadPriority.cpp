#include "core/base/ThreadPriority.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <utility>

namespace ThreadPriority {

namespace {

// Counted from the main thread's, not the caller's: a thread inherits the nice value of the one
// that starts it, and a pool's thread started by a lowered thread of another pool would otherwise
// go lower with each.
int niceOf(Lowering lowering, int main)
{
    switch (lowering) {
    case Lowering::Background:
        return std::min(main + 5, kLowest);
    case Lowering::Behind:
        return std::min(main + 10, kLowest);
    case Lowering::Last:
        break;
    }
    return kLowest;
}

} // namespace

void lowerThisThread(Lowering lowering)
{
#ifdef Q_OS_LINUX
    const auto process = id_t(::getpid());
    const auto thread = id_t(::syscall(SYS_gettid));
    // The main thread is the GUI's: a pool's task it runs while waiting for it leaves it as it is.
    if (thread == process)
        return;
    thread_local bool lowered = false;
    if (std::exchange(lowered, true))
        return;
    errno = 0;
    const int main = ::getpriority(PRIO_PROCESS, process);
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (errno != 0)
        return;
    if (const int wanted = niceOf(lowering, main); wanted > now)
        ::setpriority(PRIO_PROCESS, thread, wanted);
#else
    Q_UNUSED(lowering);
#endif
}

} // namespace ThreadPriority
