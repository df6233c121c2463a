#pragma once

#include "core/base/ThreadPriority.h"

#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <type_traits>
#include <utility>

class QThreadPool;

// The threads of the program's own long work: reading the library, preparing the history list,
// scans, tagging, analyses, measuring folders. Qt's raster engine splits a large fill (a scroll
// bar's gradient, a tall background) across QThreadPool::globalInstance() and waits for every
// part, so long work on that pool held the GUI thread's paint until one of its tasks ended. This
// pool leaves Qt's to Qt. Like Qt's own, it is one per process and used from any thread by free
// functions, so it is reached here rather than handed down by the application object.
namespace WorkPool {

// The pool, made on first use with as many threads as Qt's shared pool. It is waited for while
// the application object goes, as Qt's own pool is, so that no task outlives it; it is never
// destroyed, since a task may still be held at a forced end.
QThreadPool *instance();

// The threads of work that mostly waits for the disk (see DiskWork.h): listing a large folder not
// yet cached took hundreds of milliseconds of sleep on a thread of the pool above, and on two
// cores the short work queued behind it (the newest rows' order by date, while the library's read
// held the other thread) waited for the disk too. Made on first use, waited for as the pool above is.
QThreadPool *forDisk();

// Waits up to `msecs` (-1: for ever) for every task of both pools; true when none is left.
bool waitForDone(int msecs = -1);

// `function`, called as QtConcurrent::run calls it, lowering the thread that calls it first
// (ThreadPriority, once a thread): every task handed to the pool starts so, behind the GUI thread.
template <typename Function>
auto behind(Function function, ThreadPriority::Lowering lowering = ThreadPriority::Lowering::Background)
{
    return [function = std::move(function), lowering](auto &&...args) mutable -> decltype(auto) {
        ThreadPriority::lowerThisThread(lowering);
        return std::invoke(function, std::forward<decltype(args)>(args)...);
    };
}

// QtConcurrent::run(instance(), function, args...), behind the GUI thread.
template <typename Function, typename... Args>
auto run(Function &&function, Args &&...args)
{
    return QtConcurrent::run(instance(), behind(std::forward<Function>(function)), std::forward<Args>(args)...);
}

// future.then(instance(), function), behind the GUI thread. `function` takes the result: QFuture
// tells what a continuation takes from its parameter's type, which a lowering wrapper of any
// arguments (behind) would hide.
template <typename T, typename Function>
auto then(QFuture<T> future, Function function)
{
    static_assert(!std::is_void_v<T>, "a continuation on the pool takes its parent's result");
    return future.then(instance(), [lowered = behind(std::move(function))](T result) mutable {
        return lowered(std::move(result));
    });
}

// instance()->start(work, priority), behind the GUI thread.
void start(std::function<void()> work, int priority = 0);

} // namespace WorkPool
