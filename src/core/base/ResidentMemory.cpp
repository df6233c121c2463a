#include "core/base/ResidentMemory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace ResidentMemory {

namespace {

// Gives `advice` for the whole pages inside [start, start + bytes): the first and last may be
// shared with what the allocator put beside the range.
void advise(void *start, qsizetype bytes, int advice)
{
    static const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr from = (quintptr(start) + page - 1) & ~(page - 1);
    const quintptr to = (quintptr(start) + quintptr(bytes)) & ~(page - 1);
    if (bytes <= 0 || to <= from)
        return;
    ::madvise(reinterpret_cast<void *>(from), size_t(to - from), advice);
}

} // namespace

void populate(void *start, qsizetype bytes)
{
#ifdef MADV_POPULATE_WRITE
    // Fails harmlessly (EINVAL) on kernels that do not know it: the pages then fault as written.
    advise(start, bytes, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(start);
    Q_UNUSED(bytes);
#endif
}

void adviseLargePages(void *start, qsizetype bytes)
{
    constexpr qsizetype largeFrom = qsizetype(4) << 20;
    if (bytes >= largeFrom)
        advise(start, bytes, MADV_HUGEPAGE);
}

void *mapRegion(qsizetype bytes, bool large)
{
    // A large page more than asked is mapped, and what lies outside the aligned region is unmapped
    // again at once.
    const size_t size = size_t(bytes);
    constexpr size_t align = size_t(kLargePageBytes);
    void *mapped = ::mmap(nullptr, size + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<quintptr>(mapped);
    const quintptr aligned = (start + align - 1) & ~quintptr(align - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const quintptr after = start + size + align - (aligned + size))
        ::munmap(reinterpret_cast<void *>(aligned + size), after);
    // Refused (no large pages for this process, or none at all): the region is small pages.
    if (large)
        ::madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void unmapRegion(void *start, qsizetype bytes)
{
    ::munmap(start, size_t(bytes));
}

} // namespace ResidentMemory
