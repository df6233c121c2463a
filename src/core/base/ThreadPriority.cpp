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

void lowerThisThread(Lowering lowering)
{
#ifdef Q_OS_LINUX
    thread_local bool lowered = false;
    if (std::exchange(lowered, true))
        return;
    const auto thread = id_t(::syscall(SYS_gettid));
    if (lowering == Lowering::Last) {
        ::setpriority(PRIO_PROCESS, thread, kLowest);
        return;
    }
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, std::min(nice + 10, kLowest));
#else
    Q_UNUSED(lowering);
#endif
}

} // namespace ThreadPriority
