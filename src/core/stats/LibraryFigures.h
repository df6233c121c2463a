#pragma once

#include "core/records/EntryStore.h"
#include "core/records/HistoryEntry.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QtGlobal>

// What the statistics window shows about the library, worked out from the history entries in one
// pass each: a plain value, computed wherever the entries are (the window computes it off the GUI
// thread once per load) and only shown by the widgets.
//
// Equal counts come in ascending name order, so the same log always gives the same lists.

// A name (platform, source key, project label, period label) and how many entries it has.
struct NamedCount
{
    QString name;
    qint64 count = 0;

    friend bool operator==(const NamedCount &, const NamedCount &) = default;
};

// One entry per counter; every entry adds one to exactly one of them.
struct EntryTypeCounts
{
    qint64 yt = 0;
    qint64 audio = 0;
    qint64 stock = 0;
    qint64 img = 0;
    qint64 other = 0;

    friend bool operator==(const EntryTypeCounts &, const EntryTypeCounts &) = default;
};

// A row of the recently added list: the shown title and the date's first ten characters.
struct RecentEntry
{
    QString title;
    QString date;

    friend bool operator==(const RecentEntry &, const RecentEntry &) = default;
};

struct LibraryFigures
{
    qint64 entryCount = 0;    // "downloaded or imported"
    qint64 platformTotal = 0; // distinct platforms, an empty one included
    qint64 sourceTotal = 0;   // distinct non-empty user names
    qint64 projectTotal = 0;  // distinct non-empty project labels
    QList<NamedCount> platformCounts;
    QList<NamedCount> displayPlatformCounts; // at most 11, "misc" last
    QList<NamedCount> topSources;            // at most 7
    QList<NamedCount> projectCounts;         // every label, "(untagged)" for none
    EntryTypeCounts entryTypes;
    QList<RecentEntry> recentEntries; // at most 5, newest first
    QList<NamedCount> weeklyDownloads;
    QList<NamedCount> monthlyDownloads;
};

namespace LibraryStats {

inline constexpr int kDisplayedPlatforms = 10;
inline constexpr int kTopSources = 7;
inline constexpr int kRecentEntries = 5;

QString miscLabel();
QString untaggedLabel();

// Every figure at once; `locale` gives the weekly labels and the first day of the week.
LibraryFigures compute(const EntryStore &entries, const QLocale &locale = QLocale());

// Largest first; equal counts by name.
QList<NamedCount> platformCounts(const EntryStore &entries);
// The first ten platforms, then "misc" with the sum of the rest, always last.
QList<NamedCount> displayPlatformCounts(const QList<NamedCount> &platformCounts);
// "<display name, else user name> [<platform>]", the seven with most entries.
QList<NamedCount> topSources(const EntryStore &entries);
QList<NamedCount> projectCounts(const EntryStore &entries);
EntryTypeCounts entryTypes(const EntryStore &entries);
// The five greatest dates as text; the later-logged entry first among equal dates.
QList<RecentEntry> recentEntries(const EntryStore &entries);

} // namespace LibraryStats
