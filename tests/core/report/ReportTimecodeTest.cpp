#include "core/report/ReportTimecode.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ProjectAnalysis;

TEST(ReportTimecodeTest, FramesToTimecode)
{
    struct Case
    {
        qint64 frames;
        qint64 fps;
        const char *text;
    };
    const QList<Case> cases{
        {997, 24, "00:00:41:13"},
        {0, 24, "00:00:00:00"},
        {(100LL * 3600) * 25 + 3, 25, "100:00:00:03"},
        {50, 25, "00:00:02:00"},
        {3600LL * 30 - 1, 30, "00:59:59:29"},
        // A rate below 1 never divides: it counts as 24.
        {997, 0, "00:00:41:13"},
        // Nor does a rate above the bound, and the largest frame numbers stay exact.
        {997, std::numeric_limits<qint64>::max(), "00:00:41:13"},
        {997, 1001, "00:00:41:13"},
        {std::numeric_limits<qint64>::max(), 1000, "2562047788015:12:55:807"},
        {std::numeric_limits<qint64>::max(), 1, "2562047788015215:30:07:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(framesToTC(c.frames, c.fps), QString::fromUtf8(c.text)) << c.frames << " at " << c.fps;
}

// Drop-frame timecode skips frame numbers 00 and 01 (00 to 03 at 59.94) at each minute but every
// tenth; frames still count at the timebase, and seconds at the real rate.
TEST(ReportTimecodeTest, DropFrameTimecodesAndExactSeconds)
{
    const FrameRate df2997{30000, 1001, true};
    const FrameRate df5994{60000, 1001, true};
    const struct
    {
        qint64 frames;
        FrameRate rate;
        const char *text;
    } cases[] = {
        {0, df2997, "00:00:00;00"},
        {1799, df2997, "00:00:59;29"},
        {1800, df2997, "00:01:00;02"},
        {17982, df2997, "00:10:00;00"},
        {107892, df2997, "01:00:00;00"},
        {107922, df2997, "01:00:01;00"},
        {3600, df5994, "00:01:00;04"},
        // Without drop frame, or at a rate that has none, the plain count at the timebase.
        {1800, {30000, 1001, false}, "00:01:00:00"},
        {997, {24000, 1001, false}, "00:00:41:13"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(framesToTC(c.frames, c.rate), QString::fromUtf8(c.text)) << c.frames;
    EXPECT_DOUBLE_EQ((FrameRate{24000, 1001, false}).seconds(36), 1.5015);
    EXPECT_DOUBLE_EQ((FrameRate{25, 1, false}).seconds(50), 2.0);
}

TEST(ReportTimecodeTest, SecondsAndTotals)
{
    const QList<std::pair<double, const char *>> totals{
        {59.96, "60.0s"}, {60.0, "1m 0s"}, {75.6, "1m 15s"}, {0.0, "0.0s"}, {2.04, "2.0s"}, {3600.0, "60m 0s"},
    };
    for (const auto &[seconds, text] : totals)
        EXPECT_EQ(totalTimeText(seconds), QString::fromUtf8(text)) << seconds;
    EXPECT_EQ(secondsText(2.0), QStringLiteral("2.0s"));
    EXPECT_EQ(secondsText(0.25), QStringLiteral("0.2s")); // 6 frames at 24: a tie goes to even, as "%.1f"
    EXPECT_EQ(secondsText(0.75), QStringLiteral("0.8s"));
}

TEST(ReportTimecodeTest, GroupFilesByType)
{
    EXPECT_EQ(groupFilesByType({QStringLiteral("a.MOV"), QStringLiteral("b.wav"), QStringLiteral("c"), QStringLiteral("d.jpeg"), QStringLiteral("e.mp4")}),
              (QList<FileGroup>{{QStringLiteral("video"), {QStringLiteral("a.MOV"), QStringLiteral("e.mp4")}},
                                {QStringLiteral("audio"), {QStringLiteral("b.wav")}},
                                {QStringLiteral("image"), {QStringLiteral("d.jpeg")}},
                                {QStringLiteral("other"), {QStringLiteral("c")}}}));
    EXPECT_EQ(groupFilesByType({QStringLiteral("x.mp3"), QStringLiteral("y.FLAC"), QStringLiteral("x.mp3")}), (QList<FileGroup>{{QStringLiteral("audio"), {QStringLiteral("x.mp3"), QStringLiteral("y.FLAC"), QStringLiteral("x.mp3")}}}));
    EXPECT_EQ(groupFilesByType({QStringLiteral("dir.mp4/clip"), QStringLiteral("notes.txt")}), (QList<FileGroup>{{QStringLiteral("other"), {QStringLiteral("dir.mp4/clip"), QStringLiteral("notes.txt")}}}));
    EXPECT_TRUE(groupFilesByType({}).isEmpty());
}
