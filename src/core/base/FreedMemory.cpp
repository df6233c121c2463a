#include "core/base/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) \
    || __has_feature(leak_sanitizer) || __has_feature(hwaddress_sanitizer)
#define CORVANTIS_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
#define CORVANTIS_OWN_ALLOCATOR 1
#endif

namespace FreedMemory {

void release()
{
    // A sanitizer brings its own allocator, so glibc's heaps hold nothing of ours to give back,
    // and trimming them from a worker while that allocator runs crashed inside the trim.
    // glibc's trim itself may run on several threads at once: it takes each heap's own lock.
#if defined(__GLIBC__) && !defined(CORVANTIS_OWN_ALLOCATOR)
    malloc_trim(0);
#endif
}

} // namespace FreedMemory
