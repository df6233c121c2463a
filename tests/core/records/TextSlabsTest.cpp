#include "core/records/TextSlabs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(TextSlabsTest, CarvesPiecesOneAfterAnotherAndGrowsOnlyTheLast)
{
    // A short read's first slab is small pages, a long read's a large page from the start.
    for (const qsizetype expected : {qsizetype(0), TextSlabs::kSlabBytes}) {
        SCOPED_TRACE(expected);
        TextSlabs slabs(expected);
        const TextSlabs::Piece first = slabs.carve(100);
        ASSERT_NE(first.data, nullptr);
        // Aligned to its size, so that the kernel can back it with one large page.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first.data) % std::uintptr_t(TextSlabs::kSlabBytes), 0u);
        std::memset(first.data, 'a', 100);

        EXPECT_TRUE(slabs.extend(first.data + 100, 50));
        std::memset(first.data + 100, 'b', 50);
        const TextSlabs::Piece second = slabs.carve(10);
        ASSERT_EQ(second.data, first.data + 150);
        EXPECT_EQ(second.keep, first.keep);
        // The first piece's end is no longer where the carving stands: its growth would overwrite
        // the second.
        EXPECT_FALSE(slabs.canExtend(first.data + 150, 1));
        EXPECT_FALSE(slabs.extend(first.data + 150, 1));
        EXPECT_TRUE(slabs.canExtend(second.data + 10, 1));

        // The rest of the slab, and not a byte more.
        const qsizetype rest = TextSlabs::kSlabBytes - 160;
        EXPECT_FALSE(slabs.extend(second.data + 10, rest + 1));
        ASSERT_TRUE(slabs.extend(second.data + 10, rest));
        std::memset(second.data + 10, 'c', size_t(rest));

        // What does not fit starts a new slab, which the old one's pieces keep apart from.
        const TextSlabs::Piece third = slabs.carve(1);
        ASSERT_NE(third.data, nullptr);
        EXPECT_NE(third.keep, first.keep);
        EXPECT_EQ(first.data[0], 'a');
        EXPECT_EQ(first.data[149], 'b');
        EXPECT_EQ(second.data[rest + 9], 'c');

        // More than a slab, or nothing: no piece, and the caller takes the heap.
        EXPECT_EQ(slabs.carve(TextSlabs::kSlabBytes + 1).data, nullptr);
        EXPECT_EQ(slabs.carve(0).data, nullptr);
    }
}
