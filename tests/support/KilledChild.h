#pragma once

#include "SettledFork.h"

// A kill at a chosen point: a forked child runs `work`, which calls `reached()` at the point where
// the kill is to come; the child then waits there, and the parent kills it with SIGKILL and reaps
// it. Answers whether the kill came at that point (false when `work` ended without reaching it or
// the child died first). Fork before any other thread of the test takes a lock the child needs.

#include <functional>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace KilledChild {

[[nodiscard]] inline bool killAt(const std::function<void(const std::function<void()> &reached)> &work)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t child = SettledFork::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(ready[0]);
        work([&] {
            if (::write(ready[1], "y", 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        });
        ::_exit(::write(ready[1], "n", 1) == 1 ? 3 : 2);
    }
    ::close(ready[1]);
    char answer = 0;
    const bool told = ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return told && answer == 'y';
}

} // namespace KilledChild
