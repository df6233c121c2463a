#include "app/WorkerGrace.h"

#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

namespace WorkerGrace {

void waitOrEnd(int code, int graceMs, const std::function<void()> &beforeEnd)
{
    if (QThreadPool::globalInstance()->waitForDone(graceMs))
        return;
    if (beforeEnd)
        beforeEnd();
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace WorkerGrace
