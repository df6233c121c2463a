#include "core/base/ByteRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A hash and what breaks its ties, as the library's look-ups keep them.
struct HashedRow
{
    std::uint32_t hash;
    std::uint32_t row;
    friend bool operator==(const HashedRow &, const HashedRow &) = default;
};

bool newestFirst(const HashedRow &a, const HashedRow &b)
{
    return a.hash != b.hash ? a.hash < b.hash : a.row > b.row;
}

struct SortCase
{
    size_t count;
    std::uint64_t keyBelow; // keys are drawn below this: few distinct ones, or one top byte for all
    const char *why;
};

const SortCase kSortCases[] = {
    {0, ~std::uint64_t(0), "nothing to sort"},
    {5, ~std::uint64_t(0), "a short table"},
    {65535, ~std::uint64_t(0), "sorted whole"},
    {65536, ~std::uint64_t(0), "the first table put in runs"},
    {300000, ~std::uint64_t(0), "runs of every top byte, each put in runs again"},
    {300000, std::uint64_t(1) << 40, "one top byte for all: the next ones part them"},
    {300000, 1000, "few distinct keys: long runs of equal keys"},
    {200000, 1, "every key equal"},
};

} // namespace

// Whatever the keys, the result is std::sort's: a hash's bytes from the top order the items, and
// the comparison alone orders the items of one hash.
TEST(ByteRunsTest, SortsAsStdSortWould)
{
    std::mt19937_64 random(7);
    for (const SortCase &c : kSortCases) {
        std::vector<std::uint64_t> keys(c.count);
        for (std::uint64_t &key : keys)
            key = c.keyBelow == ~std::uint64_t(0) ? random() : random() % c.keyBelow;
        std::vector<std::uint64_t> expected = keys;
        std::sort(expected.begin(), expected.end());
        ByteRuns::sort(keys.data(), keys.size(), 56, [](std::uint64_t key, int shift) { return (key >> shift) & 0xff; },
                       std::less<std::uint64_t>());
        EXPECT_EQ(keys, expected) << c.why;

        // The same by a 32-bit hash whose ties the rows break, newest first.
        std::vector<HashedRow> hashedRows(c.count);
        for (size_t i = 0; i < hashedRows.size(); ++i) {
            const std::uint64_t drawn = c.keyBelow == ~std::uint64_t(0) ? random() : random() % c.keyBelow;
            hashedRows[i] = {std::uint32_t(drawn >> (c.keyBelow > (std::uint64_t(1) << 32) ? 32 : 0)), std::uint32_t(i)};
        }
        std::vector<HashedRow> expectedRows = hashedRows;
        std::sort(expectedRows.begin(), expectedRows.end(), newestFirst);
        ByteRuns::sort(hashedRows.data(), hashedRows.size(), 24, [](const HashedRow &k, int shift) { return (k.hash >> shift) & 0xff; },
                       newestFirst);
        EXPECT_TRUE(hashedRows == expectedRows) << c.why;
    }
}

// A run's items are put in order by the byte asked for alone, each run where its byte says.
TEST(ByteRunsTest, PartitionPutsEachItemInTheRunOfItsByte)
{
    std::vector<int> items{300, 5, 256, 7, 511, 0, 255, 1};
    const ByteRuns::Ends end = ByteRuns::partition(items.data(), items.size(), [](int item) { return size_t(item & 0xff); });
    EXPECT_EQ(end.back(), items.size());
    for (size_t r = 0; r < end.size(); ++r) {
        for (size_t i = ByteRuns::beginOf(end, r); i < end[r]; ++i)
            EXPECT_EQ(size_t(items[i] & 0xff), r) << items[i];
    }
    std::vector<int> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected{0, 1, 5, 7, 255, 256, 300, 511};
    EXPECT_EQ(sorted, expected);
}
