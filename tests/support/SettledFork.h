#pragma once

#include "SettleBetweenTests.h"

#include "core/base/DiagnosticsManager.h"
#include "core/base/ErrorLogger.h"

#include <unistd.h>

namespace SettledFork {

// fork() once the work this process left on the shared pool has ended and its posted events are
// delivered. A child that runs the product's code needs the allocator's locks and the library's
// state as no other thread holds them: a thread caught halfway does not exist in the child, and
// what it held stays held there for ever. glibc's allocator takes its locks around a fork; the
// sanitizers' allocator does not, and a child hung in it during a library's read. The logs' own
// writers count too: a line being written holds the allocator for a moment.
[[nodiscard]] inline pid_t fork()
{
    SettleBetweenTests::settle();
    // The error log's writer hands its lines on to the diagnostics, so it goes first.
    ErrorLogger::flush();
    DiagnosticsManager::shared().flush();
    return ::fork();
}

} // namespace SettledFork
