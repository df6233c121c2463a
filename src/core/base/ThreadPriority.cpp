#include "core/base/ThreadPriority.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <utility>

namespace ThreadPriority {

void lowerThisThread()
{
#ifdef Q_OS_LINUX
    thread_local bool lowered = false;
    if (std::exchange(lowered, true))
        return;
    // The lowest there is: at ten above the rest, the library's integrity scan still took a tenth
    // of a core from the history list being made beside it, and at a million rows held its idle
    // back by a tenth of a second.
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), kLowest);
#endif
}

} // namespace ThreadPriority
