#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

// Sorting a large table of hashed keys in place, as std::sort does, by putting the items in order
// by their keys' top byte first, then each of those runs by its next byte: the runs left fit the
// caches, where one sort of a million keys walked the whole table many times over. For keys whose
// bytes, from the top, order the items as the comparison does (a hash, then whatever breaks ties).
namespace ByteRuns {

// Where each of the 256 runs ends.
using Ends = std::array<size_t, 256>;

// Puts the `count` items from `first` in order by `byteOf(item)` (0 to 255), in place; the items
// of one byte keep no particular order.
template <typename T, typename ByteOf>
Ends partition(T *first, size_t count, const ByteOf &byteOf)
{
    Ends next{};
    for (size_t i = 0; i < count; ++i)
        ++next[byteOf(first[i])];
    Ends end{};
    size_t at = 0;
    for (size_t r = 0; r < next.size(); ++r) {
        const size_t inRun = next[r];
        next[r] = at;
        at += inRun;
        end[r] = at;
    }
    // Each item is carried to the next free place of its run, and the item found there onwards.
    for (size_t r = 0; r < next.size(); ++r) {
        while (next[r] < end[r]) {
            T item = std::move(first[next[r]]);
            for (size_t run = byteOf(item); run != r; run = byteOf(item))
                std::swap(item, first[next[run]++]);
            first[next[r]++] = std::move(item);
        }
    }
    return end;
}

// The first item of run `r`.
inline size_t beginOf(const Ends &end, size_t r)
{
    return r == 0 ? 0 : end[r - 1];
}

// Sorts by `less`, in place, the `count` items from `first`: a run whose keys' bytes above
// `shift` are all alike. `byteAt(item, shift)` is the byte of the item's key at bit `shift` (the
// key shifted right by it, 0 to 255); `levels` bytes are taken before the runs left are sorted
// alone.
template <typename T, typename ByteAt, typename Less>
void sortRun(T *first, size_t count, int shift, const ByteAt &byteAt, const Less &less, int levels)
{
    // A run this short costs its sort less than another pass over it.
    constexpr size_t kPartitionedFrom = 64;
    if (levels <= 0 || shift < 0 || count < kPartitionedFrom) {
        std::sort(first, first + count, less);
        return;
    }
    const Ends end = partition(first, count, [&byteAt, shift](const T &item) { return size_t(byteAt(item, shift)); });
    for (size_t r = 0; r < end.size(); ++r)
        sortRun(first + beginOf(end, r), end[r] - beginOf(end, r), shift - 8, byteAt, less, levels - 1);
}

// Sorts the `count` items from `first` by `less`, in place: sortRun() from the key's top byte, at
// `shift`. A short table is sorted at once.
template <typename T, typename ByteAt, typename Less>
void sort(T *first, size_t count, int shift, const ByteAt &byteAt, const Less &less, int levels = 2)
{
    constexpr size_t kSortedWholeBelow = 65536;
    if (count < kSortedWholeBelow) {
        std::sort(first, first + count, less);
        return;
    }
    sortRun(first, count, shift, byteAt, less, levels);
}

} // namespace ByteRuns
