#pragma once

#include <QtGlobal>

// Asks the system to back a large block of memory with large pages where it can. On some machines
// (virtual ones above all) a first touch of each small page costs tens of microseconds, so filling
// a few hundred megabytes page by page took most of a large log's load. A hint only: the memory
// is used the same way whether or not it is taken. Any thread.
namespace LargePages {

// For the block at `data` of `bytes` bytes, which the caller allocated and has not yet written
// beyond what it needs: only the large pages that lie wholly inside it are advised.
void advise(void *data, qsizetype bytes);

} // namespace LargePages
