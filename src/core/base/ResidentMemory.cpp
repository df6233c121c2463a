#include "core/base/ResidentMemory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace ResidentMemory {

void populate(void *start, qsizetype bytes)
{
    static const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr from = (quintptr(start) + page - 1) & ~(page - 1);
    const quintptr to = (quintptr(start) + quintptr(bytes)) & ~(page - 1);
    if (bytes <= 0 || to <= from)
        return;
#ifdef MADV_POPULATE_WRITE
    // Fails harmlessly (EINVAL) on kernels that do not know it: the pages then fault as written.
    ::madvise(reinterpret_cast<void *>(from), size_t(to - from), MADV_POPULATE_WRITE);
#endif
}

} // namespace ResidentMemory
