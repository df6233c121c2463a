#pragma once

#include "core/base/WorkPool.h"

#include <QThreadPool>

#include <memory>
#include <utility>

// Hands memory that the process has freed back to the system. The allocator keeps what large
// transient work (reading a 100,000-row log) freed for reuse, so the resident size would stay at
// that work's peak for the life of the process. Any thread; costs a few milliseconds.
namespace FreedMemory {

void release();

enum class Release { Later, Now };

// Destroys `value` on a worker. For what the GUI thread replaces: freeing 100,000 entries or their
// look-ups takes it longer than a frame. The caller's copy is gone when this returns, so nothing on
// the caller's thread outlives the hand-over; implicitly shared data still held elsewhere is freed
// where its last holder lets go. Release::Now also releases what was freed, for the end of large
// work only: the release holds the allocator's lock, and the GUI thread allocates meanwhile.
template <typename T>
void dropOnWorker(T value, Release release = Release::Later)
{
    auto held = std::make_shared<T>(std::move(value));
    WorkPool::start([held = std::move(held), release]() mutable {
        held.reset();
        if (release == Release::Now)
            FreedMemory::release();
    });
}

} // namespace FreedMemory
