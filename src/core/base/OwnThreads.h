#pragma once

#include <functional>

// Work shared out to threads of its own, never to the program's pool: for work that runs on one of
// the pool's workers while the others may all be busy, where waiting for a free worker would be
// waiting for itself.
namespace OwnThreads {

// Runs `work` on the calling thread and on up to `threads` - 1 threads started for it, at once;
// returns once every run has ended. `work` takes its share of the work itself (from a counter, a
// queue), so a thread the system could not start leaves its share to the others.
void runOnEach(int threads, const std::function<void()> &work);

} // namespace OwnThreads
