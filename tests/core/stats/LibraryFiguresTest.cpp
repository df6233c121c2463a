/*
 * Checks the figures drawn from a list of log entries: counts by platform, source, project and
 * type, and the list of recent entries. Each test builds its entries in memory and varies just the
 * fields it is about. They go through compute, which returns the figures together, or through the
 * function for a single figure. Most of the expectations concern order, ties and cut-offs, so the
 * position of a row matters as much as its count.
 */
#include "core/stats/LibraryFigures.h"
#include "StatsTestEntries.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Pairs = QList<NamedCount>;

// `counts[i]` entries on platform "P<i>" (two digits, so the names sort as their numbers).
QList<HistoryEntry> onPlatforms(const QList<int> &counts)
{
    QList<HistoryEntry> entries;
    // onPlatforms({2, 1}) gives P00, P00, P01. Without the padding, "P10" would sort before "P2"
    // and platforms of equal count would come in another order than the expected one.
    for (qsizetype i = 0; i < counts.size(); ++i) {
        for (int k = 0; k < counts.at(i); ++k)
            entries.append(statsEntry(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'))));
    }
    return entries;
}

// The expected rows for the first `take` platforms, named as in onPlatforms. `take` must not
// exceed the size of `counts`, and `counts` must run from largest to smallest, because nothing is
// sorted here.
Pairs named(const QList<int> &counts, qsizetype take)
{
    Pairs pairs;
    for (qsizetype i = 0; i < take; ++i)
        pairs.append({QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), counts.at(i)});
    return pairs;
}

} // namespace

TEST(LibraryFiguresTest, NoEntriesGiveZeroesAndEmptyLists)
{
    const LibraryFigures figures = LibraryStats::compute({});
    EXPECT_EQ(figures.entryCount, 0);
    EXPECT_EQ(figures.platformTotal, 0);
    EXPECT_EQ(figures.sourceTotal, 0);
    EXPECT_EQ(figures.projectTotal, 0);
    EXPECT_TRUE(figures.platformCounts.isEmpty());
    EXPECT_TRUE(figures.displayPlatformCounts.isEmpty());
    EXPECT_TRUE(figures.topSources.isEmpty());
    EXPECT_TRUE(figures.projectCounts.isEmpty());
    EXPECT_TRUE(figures.recentEntries.isEmpty());
    EXPECT_EQ(figures.entryTypes, EntryTypeCounts{});
    EXPECT_TRUE(figures.weeklyDownloads.isEmpty());
    EXPECT_TRUE(figures.monthlyDownloads.isEmpty());
}

TEST(LibraryFiguresTest, TenPlatformsShowAsTheyAreAndMoreEndInMisc)
{
    struct Case
    {
        const char *why;
        QList<int> counts; // largest first, so the expected order is the list's
        Pairs shown;
    };
    const QList<int> ten{10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    const QList<int> eleven{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    // Parentheses matter: this is ten elements of value 2, where braces would make a list of the
    // two numbers 10 and 2. With fifteen ones appended there are 25 platforms.
    QList<int> twentyFive(10, 2);
    twentyFive.append(QList<int>(15, 1));
    // The first ten platforms keep their own rows and the rest are summed. With 25 platforms, misc
    // is 15 times 1, which is more than the 2 of any named row, yet it stays at the end.
    const Case cases[] = {
        {"exactly ten: no misc", ten, named(ten, 10)},
        {"eleven: misc carries the eleventh", eleven, named(eleven, 10) + Pairs{{QStringLiteral("misc"), 1}}},
        {"twenty-five: misc last though largest", twentyFive,
         named(twentyFive, 10) + Pairs{{QStringLiteral("misc"), 15}}},
    };
    for (const Case &c : cases) {
        const QList<HistoryEntry> entries = onPlatforms(c.counts);
        const LibraryFigures figures = LibraryStats::compute(entries);
        EXPECT_EQ(figures.displayPlatformCounts, c.shown) << c.why;
        // Only the display list is shortened. For 25 platforms it has 11 rows, while the full list
        // and the total still say 25.
        EXPECT_EQ(figures.platformCounts.size(), c.counts.size()) << c.why;
        EXPECT_EQ(figures.platformTotal, c.counts.size()) << c.why;
    }
}

TEST(LibraryFiguresTest, EqualCountsComeInNameOrderAndAnEmptyPlatformIsAGroup)
{
    const QList<HistoryEntry> entries{statsEntry(QStringLiteral("Vimeo")), statsEntry(QString()),
                                      statsEntry(QStringLiteral("Archive")), statsEntry(QStringLiteral("Vimeo"))};
    // Vimeo leads with 2. The other two tie at 1, and the empty name sorts before "Archive". It
    // also counts as a platform in the total of 3 below.
    EXPECT_EQ(LibraryStats::platformCounts(entries),
              (Pairs{{QStringLiteral("Vimeo"), 2}, {QString(), 1}, {QStringLiteral("Archive"), 1}}));
    EXPECT_EQ(LibraryStats::compute(entries).platformTotal, 3);
}

TEST(LibraryFiguresTest, SourcesAreKeyedByNameAndPlatform)
{
    const auto source = [](const char *displayName, const char *username, const char *platform) {
        HistoryEntry entry = statsEntry(QString::fromUtf8(platform));
        entry.displayName = QString::fromUtf8(displayName);
        entry.username = QString::fromUtf8(username);
        return entry;
    };
    // A source is shown as its display name, or its user name if there is none, followed by the
    // platform in brackets. The second and last entries differ only in user name, so they share
    // one row with a count of 2.
    const QList<HistoryEntry> entries{
        source("News Desk", "desk", "Reuters"),
        source("News Desk", "desk", "YouTube"),
        source("", "abc", "YouTube"),
        source("", "", "YouTube"), // no name at all: no source, but counted elsewhere
        source("News Desk", "other", "YouTube"),
    };
    const LibraryFigures figures = LibraryStats::compute(entries);
    // The two rows of count 1 are in case-sensitive order: "N" comes before "a". sourceTotal is
    // also 3, but it is counted differently, from the distinct user names desk, abc and other.
    EXPECT_EQ(figures.topSources, (Pairs{{QStringLiteral("News Desk [YouTube]"), 2},
                                         {QStringLiteral("News Desk [Reuters]"), 1},
                                         {QStringLiteral("abc [YouTube]"), 1}}));
    // The summary counts user names only.
    EXPECT_EQ(figures.sourceTotal, 3);
    // The nameless entry is included here, though it adds nothing to the two source figures.
    EXPECT_EQ(figures.entryCount, 5);
}

TEST(LibraryFiguresTest, OnlySevenSourcesAreKept)
{
    QList<HistoryEntry> entries;
    // All eight makers have one entry, so the text alone decides: maker0 to maker6 stay and maker7
    // is dropped.
    for (int i = 0; i < 8; ++i) {
        HistoryEntry entry = statsEntry(QStringLiteral("YouTube"));
        entry.username = QStringLiteral("maker%1").arg(i);
        entries.append(entry);
    }
    const Pairs top = LibraryStats::topSources(entries);
    // ASSERT, because constLast must not be called on an empty list.
    ASSERT_EQ(top.size(), 7);
    EXPECT_EQ(top.constLast().name, QStringLiteral("maker6 [YouTube]"));
}

// The seven kept are those of the most entries, and among as many, the first by their text: a
// source at the cut is kept by its name, and two pairs that make one text count as one source.
TEST(LibraryFiguresTest, TheKeptSourcesAreTheMostCountedAndTheFirstByTextAtTheCut)
{
    // Appends `count` entries for one user name on one platform to the caller's list.
    const auto times = [](QList<HistoryEntry> &entries, int count, const char *name, const char *platform) {
        for (int i = 0; i < count; ++i) {
            HistoryEntry entry = statsEntry(QString::fromUtf8(platform));
            entry.username = QString::fromUtf8(name);
            entries.append(entry);
        }
    };
    struct Case
    {
        const char *name;
        std::function<void(QList<HistoryEntry> &)> more;
        QString last; // the seventh kept
    };
    // Before `more` runs there are exactly seven sources: top with 3 entries and m0 to m5 with 2
    // each. "zed" ties with the m's but sorts after m5, so it is left out. "a" sorts before m0 and
    // pushes m5 out. The two pairs making one text add up to 2 and do the same; counted apart,
    // each would have 1 and m5 would remain.
    const Case cases[] = {
        {"a tie at the cut", [&](QList<HistoryEntry> &entries) { times(entries, 2, "zed", "YouTube"); },
         QStringLiteral("m5 [YouTube]")},
        {"an early name at the cut", [&](QList<HistoryEntry> &entries) { times(entries, 2, "a", "YouTube"); },
         QStringLiteral("m4 [YouTube]")},
        // "a [b" on "c" and "a" on "b [c" are both "a [b [c]": two entries, as many as the others.
        {"two pairs making one text",
         [&](QList<HistoryEntry> &entries) {
             times(entries, 1, "a [b", "c");
             times(entries, 1, "a", "b [c");
         },
         QStringLiteral("m4 [YouTube]")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QList<HistoryEntry> entries;
        times(entries, 3, "top", "YouTube");
        // The temporary byte array lives until the end of the full expression, so the pointer from
        // constData stays valid throughout the call.
        for (int m = 0; m < 6; ++m)
            times(entries, 2, QStringLiteral("m%1").arg(m).toUtf8().constData(), "YouTube");
        // The extra entries are added last, so a source among them that is kept owes its place to
        // count and text, not to its position in the log.
        test.more(entries);
        const Pairs top = LibraryStats::topSources(entries);
        ASSERT_EQ(top.size(), 7);
        EXPECT_EQ(top.constFirst(), (NamedCount{QStringLiteral("top [YouTube]"), 3}));
        EXPECT_EQ(top.constLast().name, test.last);
        // In every case the kept rows are one of 3 and six of 2, 15 in all. The sum covers the
        // rows between first and last, whose counts are not compared one by one.
        qint64 total = 0;
        for (const NamedCount &source : top)
            total += source.count;
        EXPECT_EQ(total, 3 + 6 * 2);
    }
}

TEST(LibraryFiguresTest, UnlabelledEntriesCountAsUntagged)
{
    const auto labelled = [](const QString &label) {
        HistoryEntry entry = statsEntry(QStringLiteral("YouTube"));
        entry.projectTag = label;
        return entry;
    };
    // Labels are compared as they are, without trimming, so " doc" and "doc" are different
    // projects.
    const QList<HistoryEntry> entries{labelled(QString()), labelled(QStringLiteral("(untagged)")),
                                      labelled(QStringLiteral("doc")), labelled(QStringLiteral(" doc")),
                                      labelled(QStringLiteral("doc"))};
    const LibraryFigures figures = LibraryStats::compute(entries);
    // The empty label and the typed "(untagged)" share one row of 2. It ties with "doc" and comes
    // first because "(" sorts before "d".
    EXPECT_EQ(figures.projectCounts, (Pairs{{QStringLiteral("(untagged)"), 2},
                                            {QStringLiteral("doc"), 2},
                                            {QStringLiteral(" doc"), 1}}));
    // "(untagged)" typed as a label is a label here; only the empty one is not.
    EXPECT_EQ(figures.projectTotal, 3);
}

TEST(LibraryFiguresTest, TheFileTypeWinsOverThePlatform)
{
    struct Case
    {
        const char *filename;
        const char *platform;
        // A pointer to member, so each case can name the one counter that should go up.
        qint64 EntryTypeCounts::*counter;
    };
    // The last extension is looked at first, whatever its case: audio and image files are counted
    // as such from any platform. Otherwise the platform decides, and its name must match exactly,
    // so "youtube" and "getty images" land in other. "sound.mp3.mp4" counts as an mp4, which
    // leaves the choice to Reuters.
    const Case cases[] = {
        {"Clip.MP3", "YouTube", &EntryTypeCounts::audio},
        {"photo.jpeg", "Getty Images", &EntryTypeCounts::img},
        {"drawing.SVG", "Other", &EntryTypeCounts::img},
        {"clip.mp4", "Getty Images", &EntryTypeCounts::stock},
        {"clip.mp4", "AP News", &EntryTypeCounts::stock},
        {"clip.mp4", "getty images", &EntryTypeCounts::other},
        {"clip.mp4", "YouTube", &EntryTypeCounts::yt},
        {"clip.mp4", "youtube", &EntryTypeCounts::other},
        {"clip.mp4", "Vimeo", &EntryTypeCounts::other},
        {"no extension", "YouTube", &EntryTypeCounts::yt},
        {"sound.mp3.mp4", "Reuters", &EntryTypeCounts::stock},
        {"archive.tar.flac", "Vimeo", &EntryTypeCounts::audio},
    };
    QList<HistoryEntry> all;
    for (const Case &c : cases) {
        const HistoryEntry entry = statsEntry(QString::fromUtf8(c.platform), QString::fromUtf8(c.filename));
        all.append(entry);
        EntryTypeCounts expected;
        // Only the named counter is raised, so the comparison also fails if an entry is counted in
        // a second one.
        expected.*c.counter = 1;
        EXPECT_EQ(LibraryStats::entryTypes({entry}), expected) << c.filename << " from " << c.platform;
    }
    const EntryTypeCounts total = LibraryStats::entryTypes(all);
    // Each entry falls into exactly one counter, so over the whole list the five add up to the
    // number of entries.
    EXPECT_EQ(total.yt + total.audio + total.stock + total.img + total.other, all.size());
}

TEST(LibraryFiguresTest, RecentEntriesAreTheNewestDatesLaterLoggedFirst)
{
    struct Case
    {
        const char *why;
        QList<HistoryEntry> entries; // newest logged first, as the log reader gives them
        QList<RecentEntry> recent;
    };
    const auto at = [](const char *title, const char *date) {
        HistoryEntry entry = statsEntry(QStringLiteral("YouTube"), QStringLiteral("clip.mp4"), QString::fromUtf8(date));
        entry.title = QString::fromUtf8(title);
        return entry;
    };
    const auto sameMinute = [&at](const char *title) { return at(title, "2024-03-06 12:00"); };
    // With no title, the row shows the file name given on the next line. `byName` keeps the file
    // name "clip.mp4" from `at`, and its display name has to win over that.
    HistoryEntry untitled = at("", "2024-01-02 09:00");
    untitled.filename = QStringLiteral("file only.mp4");
    HistoryEntry byName = at("", "2024-01-01 09:00");
    byName.displayName = QStringLiteral("News Desk");
    const QString day = QStringLiteral("2024-03-06");
    // At most five rows are returned. Entries of the same minute keep the order of the log, so of
    // six the oldest logged, "a", is dropped. The date shown is the first ten characters:
    // "2024-03-06 12:00" becomes "2024-03-06", and the four of "2024" stay as they are.
    const Case cases[] = {
        {"six in one minute: the five logged last",
         {sameMinute("f"), sameMinute("e"), sameMinute("d"), sameMinute("c"), sameMinute("b"), sameMinute("a")},
         {{QStringLiteral("f"), day}, {QStringLiteral("e"), day}, {QStringLiteral("d"), day}, {QStringLiteral("c"), day}, {QStringLiteral("b"), day}}},
        {"dates decide before the log's order",
         {at("old", "2023-01-01 10:00"), at("new", "2025-05-05 10:00"), at("mid", "2024-02-02 10:00")},
         {{QStringLiteral("new"), QStringLiteral("2025-05-05")}, {QStringLiteral("mid"), QStringLiteral("2024-02-02")}, {QStringLiteral("old"), QStringLiteral("2023-01-01")}}},
        {"no title: the display name, then the file name",
         {untitled, byName},
         {{QStringLiteral("file only.mp4"), QStringLiteral("2024-01-02")}, {QStringLiteral("News Desk"), QStringLiteral("2024-01-01")}}},
        {"a short date is shown whole", {at("short", "2024")}, {{QStringLiteral("short"), QStringLiteral("2024")}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LibraryStats::recentEntries(c.entries), c.recent) << c.why;
}
