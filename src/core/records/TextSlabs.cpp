#include "core/records/TextSlabs.h"

#include "core/base/ResidentMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANTIS_POISON_SLABS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CORVANTIS_POISON_SLABS 1
#endif

#ifdef CORVANTIS_POISON_SLABS
#include <sanitizer/asan_interface.h>
#endif

namespace {

// What is not carved yet is unaddressable in a sanitized build, so that a read past a piece's
// end is caught there as it is past a heap allocation's.
void markAddressable(const char *at, qsizetype bytes, bool addressable)
{
#ifdef CORVANTIS_POISON_SLABS
    if (addressable)
        ASAN_UNPOISON_MEMORY_REGION(at, size_t(bytes));
    else
        ASAN_POISON_MEMORY_REGION(at, size_t(bytes));
#else
    Q_UNUSED(at);
    Q_UNUSED(bytes);
    Q_UNUSED(addressable);
#endif
}

// A slab aligned to its size, as a large page must be.
char *mapSlab(bool largePages)
{
    static_assert(TextSlabs::kSlabBytes == ResidentMemory::kLargePageBytes);
    auto *base = static_cast<char *>(ResidentMemory::mapRegion(TextSlabs::kSlabBytes, largePages));
    if (base)
        markAddressable(base, TextSlabs::kSlabBytes, false);
    return base;
}

void unmapSlab(void *base)
{
    markAddressable(static_cast<char *>(base), TextSlabs::kSlabBytes, true);
    ResidentMemory::unmapRegion(base, TextSlabs::kSlabBytes);
}

// A reader that expects this much takes large pages from its first slab on. Fresh small pages
// cost a fault and a change of the address space each, which in a new process took as long as
// writing the texts; a large page is one, and what its reader does not fill is given back when
// the reader ends.
constexpr qsizetype kLargeFirstFrom = TextSlabs::kSlabBytes / 4;

} // namespace

TextSlabs::TextSlabs(qsizetype expected) : m_largeFirst(expected >= kLargeFirstFrom) {}

TextSlabs::~TextSlabs()
{
    if (!m_base)
        return;
    // The pages wholly past the carving hold nothing: a large page is split for it, and the
    // slab then holds only what its pieces use.
    const qsizetype page = qsizetype(sysconf(_SC_PAGESIZE));
    const qsizetype from = (m_carved + page - 1) / page * page;
    if (from < kSlabBytes)
        madvise(m_base + from, size_t(kSlabBytes - from), MADV_DONTNEED);
}

TextSlabs::Piece TextSlabs::carve(qsizetype bytes)
{
    if (bytes <= 0 || bytes > kSlabBytes)
        return {};
    if (!m_base || kSlabBytes - m_carved < bytes) {
        // The first slab of a short read is small pages: a read of a few rows then holds a few
        // pages, not a large page; a read that fills it goes on to large ones.
        const bool large = m_slab != nullptr || m_largeFirst;
        char *base = mapSlab(large);
        if (!base)
            return {};
        // The slab left is held by its pieces alone; its tail, less than a row, stays unused.
        m_slab = std::shared_ptr<void>(base, unmapSlab);
        m_base = base;
        m_carved = 0;
        m_backed = 0;
        m_large = large;
    }
    char *at = m_base + m_carved;
    markAddressable(at, bytes, true);
    m_carved += bytes;
    backCarving();
    return {m_slab, at};
}

void TextSlabs::drop(const char *at, qsizetype bytes)
{
    if (bytes > 0)
        markAddressable(at, bytes, false);
}

bool TextSlabs::canExtend(const char *end, qsizetype more) const
{
    return m_base && end == m_base + m_carved && more >= 0 && kSlabBytes - m_carved >= more;
}

bool TextSlabs::extend(const char *end, qsizetype more)
{
    if (!canExtend(end, more))
        return false;
    markAddressable(m_base + m_carved, more, true);
    m_carved += more;
    backCarving();
    return true;
}

void TextSlabs::backCarving()
{
    if (m_carved <= m_backed)
        return;
    // Pieces grow row by row, and a slab of small pages (a reader's first, or all of them where
    // there are no large ones) then faulted once a page: on a virtual machine a fault costs more
    // than reading the row, and a short read in a new process paid more for them than for its
    // reading. Asked for a step at a time instead; what is backed past the carving when the
    // reader ends goes back to the system with the rest of the slab's tail. A slab advised for
    // large pages is asked for whole: its first touch brings in the whole large page anyway, and a
    // step at a time took the address space's lock a thousand times a second beside the other
    // readers' faults and their allocators' growth, which queued behind each other.
    const qsizetype step = m_large ? kSlabBytes : 64 * 1024;
    const qsizetype page = qsizetype(sysconf(_SC_PAGESIZE));
    const qsizetype to = std::min(kSlabBytes, (std::max(m_carved, m_backed + step) + page - 1) / page * page);
    ResidentMemory::populate(m_base + m_backed, to - m_backed);
    m_backed = to;
}
