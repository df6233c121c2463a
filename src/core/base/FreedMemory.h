#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

// Hands memory that the process has freed back to the system. The allocator keeps what large
// transient work (reading a 100,000-row log) freed for reuse, so the resident size would stay at
// that work's peak for the life of the process. Any thread; costs a few milliseconds.
namespace FreedMemory {

void release();

// Destroys `value` on a worker, then releases what was freed. For what the GUI thread replaces:
// freeing 100,000 entries or their look-ups takes it longer than a frame. The caller's copy is
// gone when this returns, so nothing on the caller's thread outlives the hand-over; implicitly
// shared data still held elsewhere is freed where its last holder lets go.
template <typename T>
void dropOnWorker(T value)
{
    auto held = std::make_shared<T>(std::move(value));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable {
        held.reset();
        release();
    });
}

} // namespace FreedMemory
