/*
 * Checks how progress is read from lines of text, both the engine's download lines and the
 * key=value lines of an encode. A DownloadTracker is fed line by line and counts the destination
 * lines, and that count decides which part of the item's progress a stream's percentage fills. The
 * encode functions keep no such count: one line and the duration give a percentage or nothing.
 */
#include "core/download/DownloadTracker.h"
#include "core/download/ProgressParser.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(DownloadProgress, LinesMapToTheItemsProgress)
{
    struct Case
    {
        const char *name;
        QStringList lines; // the last line is the one judged
        // No value means that the line says nothing about progress, which is not the same as 0.
        std::optional<double> progress;
        bool merging;
    };
    const QString destination = QStringLiteral("[download] Destination: /lib/x [id].f137.mp4");
    // The first stream fills 0 to 70 and later ones 70 to 95. So 42.5% before any destination
    // gives 42.5 * 0.7 = 29.75, 100% of the second stream gives 70 + 25 = 95, and a third stream
    // at 0% starts again at 70.
    const Case cases[] = {
        {"before any destination",
         {QStringLiteral("[download]  42.5% of 10.00MiB at 1.00MiB/s ETA 00:05")},
         29.75,
         false},
        {"first stream", {destination, QStringLiteral("[download]  50.0% of 10.00MiB")}, 35, false},
        {"second stream done",
         {destination, destination, QStringLiteral("[download] 100% of 2.00MiB in 00:01")},
         95,
         false},
        {"third stream starts",
         {destination, destination, destination, QStringLiteral("[download]   0.0% of 1MiB")},
         70,
         false},
        {"two points", {QStringLiteral("[download]  4.2.5% of 10.00MiB")}, std::nullopt, false},
        {"no percentage", {QStringLiteral("[download] Downloading item 1 of 1")}, std::nullopt, false},
        {"destination only", {destination}, std::nullopt, false},
        {"merger", {QStringLiteral("[Merger] Merging formats into \"/lib/x [id].mp4\"")}, std::nullopt, true},
        {"fixup", {QStringLiteral("[Fixup] Fixing MPEG-TS in MP4 container")}, std::nullopt, true},
        {"lower-case merger", {QStringLiteral("[merger] something")}, std::nullopt, false},
        {"progress and merger on one line", {QStringLiteral("[Merger] [download]  10% x")}, 7, true},
    };
    for (const Case &c : cases) {
        // A new tracker for each case starts the count at zero; destinations left from an earlier
        // case would shift the result.
        DownloadTracker tracker;
        DownloadTracker::LineEffect effect;
        for (const QString &line : c.lines)
            effect = tracker.read(line);
        // Presence is asserted first, because the comparison below reads both optionals.
        ASSERT_EQ(effect.progress.has_value(), c.progress.has_value()) << c.name;
        if (c.progress) {
            EXPECT_DOUBLE_EQ(*effect.progress, *c.progress) << c.name;
        }
        EXPECT_EQ(effect.merging, c.merging) << c.name;
    }
}

TEST(DownloadProgress, TrackerCountsDestinations)
{
    DownloadTracker tracker;
    EXPECT_EQ(tracker.streamIndex(), 0);
    tracker.read(QStringLiteral("[download] Destination: a"));
    tracker.read(QStringLiteral("[download]  10.0% of 1MiB"));
    // The destination text counts even when it does not begin the line, while the progress line
    // before it adds nothing, so the count ends at 2.
    tracker.read(QStringLiteral("xx [download] Destination: b"));
    EXPECT_EQ(tracker.streamIndex(), 2);
}

TEST(EncodeProgress, ProgressLinesGiveAShareOfTheDuration)
{
    struct Case
    {
        const char *line;
        double duration;
        std::optional<double> percent;
    };
    // 41600000 microseconds are 41.6 s, or 41.6% of 100 s. A time past the duration is held at 99.
    // A duration of 0 gives no value, and neither does a number too long for a 64-bit integer.
    const Case cases[] = {
        {"out_time_us=41600000", 100, 41.6},
        {"out_time_ms=150000000", 100, 99},
        {"out_time_us=N/A", 100, std::nullopt},
        {"out_time=00:00:41.600000", 100, std::nullopt},
        {"out_time_us=41600000", 0, std::nullopt},
        {"out_time_us=99999999999999999999999", 100, std::nullopt},
        {"frame=12", 100, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto percent = ProgressParser::encodePercent(QString::fromLatin1(c.line), c.duration);
        ASSERT_EQ(percent.has_value(), c.percent.has_value()) << c.line;
        if (c.percent) {
            EXPECT_NEAR(*percent, *c.percent, 1e-9) << c.line;
        }
    }
    // The status shows whole percents, rounded rather than cut off: 41.6 becomes 42.
    EXPECT_EQ(ProgressParser::encodeStatus(41.6), QStringLiteral("Converting to h264... 42%"));
    EXPECT_EQ(ProgressParser::encodeStatus(0), QStringLiteral("Converting to h264... 0%"));
}
