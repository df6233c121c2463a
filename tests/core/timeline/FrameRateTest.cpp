/*
 * Checks that a frame rate given as a timebase with an NTSC flag, as the duration of one frame, or
 * as text ends up as the same reduced rational, whole timebase and printed text. One loop runs
 * over a table of these spellings, and the checks after it cover input for which the factories
 * return an empty optional.
 */
#include "core/timeline/FrameRate.h"

#include <gtest/gtest.h>

namespace {

// The same rate whichever way a format names it: the NTSC rates as their rationals, with the
// whole timebase their timecodes count at.
TEST(FrameRateTest, EveryWayOfNamingARateGivesTheSameRational)
{
    // A frame duration is turned over and reduced: 2002/60000 s becomes 60000/2002, which is
    // 30000/1001, and 100/2500 s becomes 25/1.
    const struct
    {
        const char *name;
        std::optional<FrameRate> rate;
        FrameRate expected;
        qint64 timebase;
        const char *text;
    } cases[] = {
        {"xmeml 24 ntsc", FrameRate::fromTimebase(24, true), {24000, 1001}, 24, "23.976"},
        {"fcpxml 1001/24000s", FrameRate::fromFrameDuration(1001, 24000), {24000, 1001}, 24, "23.976"},
        {"pro tools 23.976", FrameRate::fromText(u"23.976"), {24000, 1001}, 24, "23.976"},
        {"23.98", FrameRate::fromText(u"23.98"), {24000, 1001}, 24, "23.976"},
        {"xmeml 30 ntsc", FrameRate::fromTimebase(30, true), {30000, 1001}, 30, "29.97"},
        {"fcpxml 1001/30000s", FrameRate::fromFrameDuration(1001, 30000), {30000, 1001}, 30, "29.97"},
        {"fcpxml 2002/60000s", FrameRate::fromFrameDuration(2002, 60000), {30000, 1001}, 30, "29.97"},
        {"pro tools 29.97", FrameRate::fromText(u"29.97"), {30000, 1001}, 30, "29.97"},
        {"fcpxml 1001/60000s", FrameRate::fromFrameDuration(1001, 60000), {60000, 1001}, 60, "59.94"},
        {"pro tools 59.94", FrameRate::fromText(u"59.94"), {60000, 1001}, 60, "59.94"},
        {"fcpxml 100/2500s", FrameRate::fromFrameDuration(100, 2500), {25, 1}, 25, "25"},
        {"pro tools 25", FrameRate::fromText(u"25"), {25, 1}, 25, "25"},
        {"xmeml 25", FrameRate::fromTimebase(25), {25, 1}, 25, "25"},
    };
    for (const auto &c : cases) {
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(c.rate.has_value()) << c.name;
        EXPECT_EQ(*c.rate, c.expected) << c.name;
        EXPECT_EQ(c.rate->timebase(), c.timebase) << c.name;
        EXPECT_EQ(c.rate->text(), QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_FALSE(FrameRate::fromTimebase(0));
    EXPECT_FALSE(FrameRate::fromTimebase(1001));
    // Being a number is not enough: 27.5 parses as one but is no rate that fromText accepts.
    EXPECT_FALSE(FrameRate::fromText(u"27.5"));
    EXPECT_FALSE(FrameRate::fromText(u"fast"));
    // A frame that lasts no time would put zero in the rate's denominator.
    EXPECT_FALSE(FrameRate::fromFrameDuration(0, 25));
}

} // namespace
