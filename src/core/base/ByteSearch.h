#pragma once

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Searches of a run of bytes for the first of a few ASCII values, sixteen bytes at a time where the
// processor can: the log's readers look for the end of each field and of each address's host in
// every row, most of them a few dozen bytes away. An ASCII value is never found inside a longer
// UTF-8 character.
namespace ByteSearch {

// Where the first byte of p[from, to) that is one of `Wanted` lies, or `to`.
template <char... Wanted>
qsizetype firstOf(const char *p, qsizetype from, qsizetype to)
{
    static_assert(sizeof...(Wanted) > 0 && ((Wanted >= 0) && ...), "ASCII values to look for");
    qsizetype i = from;
#if defined(__SSE2__)
    for (; to - i >= 16; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(Wanted)))), ...);
        if (const int found = _mm_movemask_epi8(hits); found != 0)
            return i + __builtin_ctz(unsigned(found));
    }
#endif
    while (i < to && ((p[i] != Wanted) && ...))
        ++i;
    return i;
}

} // namespace ByteSearch
