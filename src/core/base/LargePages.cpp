/*
 * Asks the kernel to back a memory block with large pages, as a hint whose result is ignored.
 */
#include "core/base/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace LargePages {

void advise(void *data, qsizetype bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
    // Only whole 2 MiB pages inside the block count: 6 MiB starting at 3 MiB gives 4 to 8 MiB.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(kLargePage - 1);
    if (bytes > 0 && end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace LargePages
