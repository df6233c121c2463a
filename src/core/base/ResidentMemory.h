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

} // namespace ResidentMemory
