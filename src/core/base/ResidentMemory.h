#pragma once

#include <QtGlobal>

// Memory backed by the system at once rather than page by page as it is first written.
namespace ResidentMemory {

// Backs [start, start + bytes) with memory now, in one request, where writing it would fault once
// per page: on some systems (virtual machines) a fault costs as much as writing the page many
// times over. Writes nothing: the pages keep what they hold. Only whole pages inside the range,
// since the first and last may be shared with what the allocator put beside it; nothing where the
// system cannot.
void populate(void *start, qsizetype bytes);

// Asks for large pages for [start, start + bytes), fresh memory about to be written throughout:
// one large page takes the place of 512 small ones, each of which costs a fault when first
// touched. Only whole pages inside the range, and only for a range of a few megabytes or more;
// nothing where the system cannot.
void adviseLargePages(void *start, qsizetype bytes);

// The size of a large page, as mapRegion aligns to it.
inline constexpr qsizetype kLargePageBytes = qsizetype(2) << 20;

// A region of `bytes` of its own (a whole number of large pages), zeroed and aligned to a large
// page, advised for large pages when `large`; null when the system gives none. A large page is
// taken and given back as one: the release of a small page costs as much as its fault, and a
// table of a quarter megabyte freed at the end of a read took a millisecond. Given back with
// unmapRegion.
void *mapRegion(qsizetype bytes, bool large);
void unmapRegion(void *start, qsizetype bytes);

} // namespace ResidentMemory
