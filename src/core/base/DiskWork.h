#pragma once

#include "core/base/ThreadPriority.h"
#include "core/base/WorkPool.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

// Work that mostly waits for the disk (listing a large folder) runs on WorkPool::forDisk(), so that
// the short work queued on the program's pool does not wait for the disk too, and behind the rest:
// with the folder cached the listing is all processor work, and a third busy thread on two cores
// slowed the newest rows it was listed beside. Not last: the list's files wait for it.
namespace DiskWork {

template <typename Work>
auto run(Work work)
{
    return QtConcurrent::run(WorkPool::forDisk(), WorkPool::behind(std::move(work), ThreadPriority::Lowering::Behind));
}

} // namespace DiskWork
