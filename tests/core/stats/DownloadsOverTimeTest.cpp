/*
 * Checks how log entries are counted by month and by week. Entries are built from date strings
 * alone, and the returned pairs of label and count are compared whole, order included. Months are
 * labelled by year and month, while weeks take their first day and month name from the locale
 * passed in and carry no year.
 */
#include "core/stats/DownloadsOverTime.h"
#include "StatsTestEntries.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <ctime>

namespace {

using Pairs = QList<NamedCount>;

// Platform and file name are the same throughout, as only the date matters here. The entries keep
// the order of `dates`.
QList<HistoryEntry> dated(const QStringList &dates)
{
    QList<HistoryEntry> entries;
    for (const QString &date : dates)
        entries.append(statsEntry(QStringLiteral("YouTube"), QStringLiteral("clip.mp4"), date));
    return entries;
}

// One language with two different first days of the week, so the same dates can be grouped both
// ways.
const QLocale kSundayFirst(QLocale::English, QLocale::UnitedStates);
const QLocale kMondayFirst(QLocale::English, QLocale::UnitedKingdom);

// Puts the process in another time zone for one test.
class ZoneGuard
{
public:
    // The old value is saved by the initialisers before the body overwrites it. tzset makes the C
    // library take up the new zone.
    explicit ZoneGuard(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs on every way out of the test's scope, including the early return of a failed ASSERT, so
    // the zone doesn't leak into later tests.
    ~ZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Tells a variable that was unset from one that was set but empty; `m_old` is empty in both
    // cases.
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(DownloadsOverTimeTest, MonthsAreInCalendarOrder)
{
    struct Case
    {
        const char *why;
        QStringList dates; // newest first
        Pairs months;
    };
    // A date has to read exactly as "yyyy-MM-dd HH:mm" and exist. In the last case seven of the
    // eight strings fail: they are empty, lack a digit, name 30 February, use a "T", give hour 24,
    // add seconds or are plain words.
    const Case cases[] = {
        {"no entries", {}, {}},
        {"across a new year",
         {QStringLiteral("2024-01-01 00:10"), QStringLiteral("2023-12-31 23:50")},
         {{QStringLiteral("2023-12"), 1}, {QStringLiteral("2024-01"), 1}}},
        {"empty months are not filled in",
         {QStringLiteral("2024-06-02 10:00"), QStringLiteral("2024-06-01 10:00"), QStringLiteral("2024-02-10 10:00")},
         {{QStringLiteral("2024-02"), 1}, {QStringLiteral("2024-06"), 2}}},
        {"malformed dates are skipped",
         {QString(), QStringLiteral("2024-3-05 10:00"), QStringLiteral("2024-02-30 10:00"),
          QStringLiteral("2024-03-05T10:00"), QStringLiteral("2024-03-05 24:00"), QStringLiteral("2024-03-05 10:00:00"),
          QStringLiteral("yesterday"), QStringLiteral("2024-03-05 10:00")},
         {{QStringLiteral("2024-03"), 1}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LibraryStats::monthlyDownloads(dated(c.dates)), c.months) << c.why;
}

TEST(DownloadsOverTimeTest, AStoredDateIsGroupedAsWrittenWhateverTheZone)
{
    // Tokyo is nine hours ahead of UTC. If 23:30 on 31 March were taken as UTC and converted to
    // local time, it would become 08:30 on 1 April and be counted in April.
    const ZoneGuard tokyo("Asia/Tokyo");
    const QList<HistoryEntry> entries = dated({QStringLiteral("2024-03-31 23:30")});
    EXPECT_EQ(LibraryStats::monthlyDownloads(entries), (Pairs{{QStringLiteral("2024-03"), 1}}));
    // Sunday 31 March is the first day of its week where weeks start on Sunday.
    EXPECT_EQ(LibraryStats::weeklyDownloads(entries, kSundayFirst), (Pairs{{QStringLiteral("Mar 31"), 1}}));
    // With Monday first, the same Sunday closes the week that began on 25 March.
    EXPECT_EQ(LibraryStats::weeklyDownloads(entries, kMondayFirst), (Pairs{{QStringLiteral("Mar 25"), 1}}));
}

TEST(DownloadsOverTimeTest, WeeksStartOnTheLocalesFirstDay)
{
    struct Case
    {
        const char *why;
        QLocale locale;
        QStringList dates; // newest first
        Pairs weeks;
    };
    // A Saturday, a Wednesday and a Monday that share a week under either rule; only the label
    // moves, from Mar 3 to Mar 4.
    const QStringList weekOfMarch6{QStringLiteral("2024-03-09 08:00"), QStringLiteral("2024-03-06 12:00"),
                                   QStringLiteral("2024-03-04 07:00")};
    // Each label is the week's first day, even when no entry falls on it. In the new year case, 30
    // December 2024 is a Monday and 2 January 2025 the Thursday after it, so both count under Dec
    // 30. A date without a time is malformed here too.
    const Case cases[] = {
        {"Sunday first: 4 to 9 March in the week of 3 March", kSundayFirst, weekOfMarch6,
         {{QStringLiteral("Mar 3"), 3}}},
        {"Monday first: the week of 4 March", kMondayFirst, weekOfMarch6, {{QStringLiteral("Mar 4"), 3}}},
        {"Sunday 10 March opens a week of its own or closes the one before", kSundayFirst,
         {QStringLiteral("2024-03-10 10:00"), QStringLiteral("2024-03-06 10:00")},
         {{QStringLiteral("Mar 3"), 1}, {QStringLiteral("Mar 10"), 1}}},
        {"and with Monday first", kMondayFirst,
         {QStringLiteral("2024-03-10 10:00"), QStringLiteral("2024-03-06 10:00")},
         {{QStringLiteral("Mar 4"), 2}}},
        {"a week across the new year", kMondayFirst,
         {QStringLiteral("2025-01-02 10:00"), QStringLiteral("2024-12-30 10:00")},
         {{QStringLiteral("Dec 30"), 2}}},
        {"empty weeks are not filled in", kMondayFirst,
         {QStringLiteral("2024-04-01 10:00"), QStringLiteral("2024-03-04 10:00")},
         {{QStringLiteral("Mar 4"), 1}, {QStringLiteral("Apr 1"), 1}}},
        {"malformed dates are skipped", kMondayFirst,
         {QStringLiteral("2024-03-06"), QStringLiteral(""), QStringLiteral("2024-03-06 12:00")},
         {{QStringLiteral("Mar 4"), 1}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LibraryStats::weeklyDownloads(dated(c.dates), c.locale), c.weeks) << c.why;
}

TEST(DownloadsOverTimeTest, WeeksOfDifferentYearsWithOneLabelMergeAtTheNewerWeek)
{
    // Monday 4 March in 2024 and in 2030; a week of 2027 between them.
    const QList<HistoryEntry> entries = dated({QStringLiteral("2030-03-05 10:00"), QStringLiteral("2027-06-09 10:00"),
                                               QStringLiteral("2024-03-06 10:00"), QStringLiteral("2024-03-07 10:00")});
    // "Mar 4" collects one entry from 2030 and two from 2024, making 3. It stands after "Jun 7"
    // because the 2030 week sets its place; the 2024 week would have put it first.
    EXPECT_EQ(LibraryStats::weeklyDownloads(entries, kMondayFirst),
              (Pairs{{QStringLiteral("Jun 7"), 1}, {QStringLiteral("Mar 4"), 3}}));
}

TEST(DownloadsOverTimeTest, LabelsFollowTheLocale)
{
    const QList<HistoryEntry> entries = dated({QStringLiteral("2024-03-06 10:00")});
    // The month name is translated, but the order stays month, then day.
    EXPECT_EQ(LibraryStats::weeklyDownloads(entries, QLocale(QLocale::German, QLocale::Germany)),
              (Pairs{{QStringLiteral("März 4"), 1}}));
}
