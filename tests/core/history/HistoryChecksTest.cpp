#include "core/history/HistoryChecks.h"
#include "core/records/EntryStore.h"

#include <gtest/gtest.h>

namespace {

HistoryEntry namedEntry(const QString &title)
{
    HistoryEntry e;
    e.id = QUuid::createUuid();
    e.title = title;
    e.filename = title + QStringLiteral(".mp4");
    return e;
}

// The titles of the checked entries, newest first.
QStringList titlesChecked(const HistoryChecks &checks, const EntryStore &entries)
{
    QStringList titles;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (checks.at(i))
            titles.append(entries.at(i).title);
    }
    return titles;
}

} // namespace

TEST(HistoryChecksTest, ChecksFollowTheirEntriesWhenTheEntriesChange)
{
    const HistoryEntry a = namedEntry(QStringLiteral("a")), b = namedEntry(QStringLiteral("b")), c = namedEntry(QStringLiteral("c")),
                       d = namedEntry(QStringLiteral("d"));
    const EntryStore before{c, b, a};

    // All checked, then one unchecked: the new rows at the top come unchecked, the rest stay.
    // Some rows shown, then all of them.
    HistoryChecks checks;
    EXPECT_TRUE(checks.setAll({2, 0}, true, 3));
    EXPECT_EQ(checks.loadedCount(), 2);
    EXPECT_FALSE(checks.allOf({0, 1, 2}));
    EXPECT_TRUE(checks.setAll({1, 0, 2}, true, 3));
    EXPECT_FALSE(checks.setAll({0, 1, 2}, true, 3));
    EXPECT_EQ(checks.loadedCount(), 3);
    EXPECT_TRUE(checks.allOf({0, 1, 2}));
    EXPECT_TRUE(checks.set(1, false));
    EXPECT_FALSE(checks.allOf({0, 1, 2}));
    const EntryStore grown{d, c, b, a};
    checks.grew(grown, 1);
    EXPECT_EQ(titlesChecked(checks, grown), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(checks.loadedCount(), 2);

    // A rewritten log: each check follows its id; one whose entry went stays away, counted, and
    // comes back with its entry.
    const EntryStore rewritten{d, b, a};
    checks.carry(grown, rewritten);
    EXPECT_EQ(titlesChecked(checks, rewritten), QStringList{QStringLiteral("a")});
    EXPECT_EQ(checks.loadedCount(), 1);
    EXPECT_EQ(checks.size(), 2);
    EXPECT_TRUE(checks.isAway(c.id));
    EXPECT_EQ(checks.ids(rewritten), (QSet<QUuid>{a.id, c.id}));
    checks.carry(rewritten, before);
    EXPECT_EQ(titlesChecked(checks, before), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(checks.size(), 2);

    // An id checked before its entry was read is checked with the row that brings it.
    EXPECT_TRUE(checks.setAway(d.id, true));
    checks.grew(grown, 1);
    EXPECT_EQ(titlesChecked(checks, grown), (QStringList{QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(checks.size(), 3);

    EXPECT_TRUE(checks.clear());
    EXPECT_TRUE(checks.isEmpty());
    EXPECT_FALSE(checks.clear());
    EXPECT_FALSE(checks.allOf({}));
}
