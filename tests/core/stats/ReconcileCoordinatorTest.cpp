/*
 * Runs ReconcileCoordinator against a real Library and LibraryWatcher in a temporary home. The
 * fixture builds library, watcher and coordinator in that order over shared settings, and the
 * tests follow a dismissed orphan key through the places it shows: the coordinator's issue list,
 * the raw stored string, the set parsed from it, and the watcher's next summary. A separate test
 * without the fixture checks which value of a setting turns missing file checks on.
 */
#include "WaitFor.h"
#include "../download/QStringPrinter.h"
#include "core/base/Defaults.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/stats/ReconcileCoordinator.h"
#include "core/stats/ReconcileFeature.h"
#include "core/tools/BinaryManager.h"

#include "TempHome.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ReconcileCoordinatorTest : public TempHomeTest
{
protected:
    // The base set-up has to come first, because homePath() and settings() are used right after
    // it. The watcher is built from the library and the coordinator from the watcher, which fixes
    // the rest of the order.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        m_library = std::make_unique<Library>(settings());
        m_watcher = std::make_unique<LibraryWatcher>(*m_library);
        m_coordinator = std::make_unique<ReconcileCoordinator>(settings(), *m_watcher);
    }

    // Takes things down in reverse, so the coordinator is gone before the watcher it was handed,
    // and the watcher before its library. The system root is static and outlives the test, so it
    // is put back to empty for whatever runs next.
    void TearDown() override
    {
        m_coordinator.reset();
        m_watcher.reset();
        m_library.reset();
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    static ReconcileIssue issue(const QString &category, const QString &title)
    {
        ReconcileIssue made;
        made.category = category;
        made.title = title;
        return made;
    }

    // Declared ahead of the coordinator, so that plain member destruction would also end the
    // coordinator first.
    std::unique_ptr<LibraryWatcher> m_watcher;
    std::unique_ptr<ReconcileCoordinator> m_coordinator;
};

} // namespace

TEST_F(ReconcileCoordinatorTest, StartsEmptyWithTheSheetDown)
{
    EXPECT_FALSE(m_coordinator->showSheet());
    EXPECT_FALSE(m_coordinator->isAuditing());
    EXPECT_TRUE(m_coordinator->issues().isEmpty());
    EXPECT_EQ(m_coordinator->dismissedOrphanKeysRaw(), QString());
}

TEST_F(ReconcileCoordinatorTest, DismissedKeysAreTheNonEmptyPartsBetweenSeparators)
{
    struct Case
    {
        const char *raw;
        QStringList items;
    };
    // The separator is exactly three bars. Six bars in a row are two separators around an empty
    // part, which is dropped, while two bars are ordinary text and stay inside the key.
    const Case cases[] = {
        {"a|||b", {QStringLiteral("a"), QStringLiteral("b")}},
        {"|||a||||||b|||", {QStringLiteral("a"), QStringLiteral("b")}},
        {"", {}},
        {"||||||", {}},
        {"a|||a", {QStringLiteral("a")}},
        {"a||b", {QStringLiteral("a||b")}},
    };
    for (const Case &c : cases) {
        // Compared as sets, so the order of the parts does not matter and "a|||a" comes down to
        // one key.
        const QSet<QString> expected(c.items.cbegin(), c.items.cend());
        EXPECT_EQ(ReconcileCoordinator::parseDismissedOrphanKeys(QString::fromUtf8(c.raw)), expected) << c.raw;
    }
    // Absent reads as empty too.
    EXPECT_FALSE(settings().contains(Defaults::Key::DismissedOrphanKeys));
    EXPECT_TRUE(ReconcileCoordinator::parseDismissedOrphanKeys(m_coordinator->dismissedOrphanKeysRaw()).isEmpty());
}

TEST_F(ReconcileCoordinatorTest, DismissingDropsOnlyOrphanedIssuesOfThatTitleAndStoresIt)
{
    const QString orphaned = ReconcileCategory::orphanedMetadata();
    // Positions 0 and 3 are the ones to go. Position 1 has the same title in another category, and
    // position 4 differs from the key in letter case alone.
    const QList<ReconcileIssue> issues{
        issue(orphaned, QStringLiteral("abc")),        issue(ReconcileCategory::duplicate(), QStringLiteral("abc")),
        issue(orphaned, QStringLiteral("other")),      issue(orphaned, QStringLiteral("abc")),
        issue(orphaned, QStringLiteral("ABC")),        issue(ReconcileCategory::csvMissing(), QStringLiteral("x")),
    };
    m_coordinator->setIssues(issues);
    // Attached after setIssues, so the count covers the dismissals and nothing from the set-up.
    QSignalSpy changed(m_coordinator.get(), &ReconcileCoordinator::issuesChanged);
    m_coordinator->dismissOrphan(QStringLiteral("abc"));
    EXPECT_EQ(changed.count(), 1);
    QList<QUuid> left;
    // Titles repeat in this list, so the ids show which of the issues stayed and in what order.
    for (const ReconcileIssue &kept : m_coordinator->issues())
        left.append(kept.id);
    EXPECT_EQ(left, (QList<QUuid>{issues[1].id, issues[2].id, issues[4].id, issues[5].id}));
    EXPECT_EQ(m_coordinator->dismissedOrphanKeysRaw(), QStringLiteral("abc"));

    // Again: the same set is stored, and a second key joins it.
    m_coordinator->dismissOrphan(QStringLiteral("abc"));
    EXPECT_EQ(m_coordinator->dismissedOrphanKeysRaw(), QStringLiteral("abc"));
    // The second dismissal found no issue left to remove, yet the signal came again.
    EXPECT_EQ(changed.count(), 2);
    m_coordinator->dismissOrphan(QStringLiteral("clip.mp4"));
    EXPECT_EQ(ReconcileCoordinator::parseDismissedOrphanKeys(m_coordinator->dismissedOrphanKeysRaw()),
              (QSet<QString>{QStringLiteral("abc"), QStringLiteral("clip.mp4")}));
}

TEST_F(ReconcileCoordinatorTest, AKeyHoldingTheSeparatorIsStoredAsGivenAndReadsAsItsParts)
{
    // Nothing is escaped on the way in, so a key with three bars in it comes back as two other
    // keys and not as itself.
    m_coordinator->dismissOrphan(QStringLiteral("a|||b"));
    EXPECT_EQ(m_coordinator->dismissedOrphanKeysRaw(), QStringLiteral("a|||b"));
    EXPECT_EQ(ReconcileCoordinator::parseDismissedOrphanKeys(m_coordinator->dismissedOrphanKeysRaw()),
              (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(ReconcileCoordinatorTest, TheWatchersNextScanNoLongerListsADismissedEntry)
{
    QDir().mkpath(m_library->folder());
    OriginalSource source;
    source.title = QStringLiteral("a clip");
    // The library folder has no media in it, so both entries are orphans: one keyed by file name,
    // one by id.
    ASSERT_TRUE(m_library->originalSources().appendEvent(QStringLiteral("filename::clip.mp4"), source));
    ASSERT_TRUE(m_library->originalSources().appendEvent(QStringLiteral("Id0000001"), source));
    // The spy must exist before start(), or the first summary could be missed.
    QSignalSpy published(m_watcher.get(), &LibraryWatcher::integritySummaryChanged);
    m_watcher->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() >= 1; }, kEventLimitMs));
    EXPECT_EQ(m_watcher->integritySummary().orphanedKeys,
              (QStringList{QStringLiteral("Id0000001"), QStringLiteral("filename::clip.mp4")}));

    // The dismissed key is the bare file name, without the "filename::" prefix that the store and
    // the summary carry.
    m_coordinator->dismissOrphan(QStringLiteral("clip.mp4"));
    // No rescan is asked for here; dismissing is enough to make the watcher publish again. The spy
    // counts from the start, hence two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() >= 2; }, kEventLimitMs));
    EXPECT_EQ(m_watcher->integritySummary().orphanedKeys, QStringList{QStringLiteral("Id0000001")});
    EXPECT_EQ(m_watcher->integritySummary().orphanedMetadata, 1);
}

TEST(ReconcileFeatureTest, MissingFilesCountOnlyInStrictLocalMode)
{
    TempHome home;
    Defaults defaults(home.settingsFile());
    EXPECT_FALSE(ReconcileFeature::includeMissingFileChecks(defaults)) << "absent";
    // The match is exact: a different letter case, a leading space or an empty value leaves the
    // checks off, just as an absent setting does.
    for (const char *mode : {"externalFriendly", "StrictLocal", "strictlocal", " strictLocal", ""}) {
        defaults.setReconcileLibraryLocationMode(QString::fromUtf8(mode));
        EXPECT_FALSE(ReconcileFeature::includeMissingFileChecks(defaults)) << mode;
    }
    defaults.setReconcileLibraryLocationMode(QStringLiteral("strictLocal"));
    EXPECT_TRUE(ReconcileFeature::includeMissingFileChecks(defaults));
}
