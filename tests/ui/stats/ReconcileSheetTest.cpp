#include "base/Defaults.h"
#include "media/LibraryWatcher.h"
#include "records/Library.h"
#include "stats/ReconcileCoordinator.h"
#include "stats/ReconcileSheet.h"
#include "tools/BinaryManager.h"

#include "TempHome.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class ReconcileSheetTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        m_library = std::make_unique<Library>();
        m_watcher = std::make_unique<LibraryWatcher>(*m_library);
        m_coordinator = std::make_unique<ReconcileCoordinator>(Defaults::shared(), *m_watcher);
    }

    void TearDown() override
    {
        m_coordinator.reset();
        m_watcher.reset();
        m_library.reset();
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    static ReconcileIssue issue(const QString &category, const QString &title, bool safe = false)
    {
        ReconcileIssue made;
        made.category = category;
        made.title = title;
        made.filename = title;
        made.canAutoRepair = safe;
        return made;
    }

    static QStringList buttonTexts(const QWidget *parent)
    {
        QStringList texts;
        for (const QPushButton *button : parent->findChildren<QPushButton *>())
            if (button->isVisibleTo(parent->window()))
                texts.append(button->text());
        return texts;
    }

    std::unique_ptr<Library> m_library;
    std::unique_ptr<LibraryWatcher> m_watcher;
    std::unique_ptr<ReconcileCoordinator> m_coordinator;
};

} // namespace

TEST_F(ReconcileSheetTest, OneIssueHasNoJumpRow)
{
    m_coordinator->setIssues({issue(QStringLiteral("duplicate"), QStringLiteral("a.mp4"))});
    ReconcileSheet sheet(*m_coordinator, *m_library, nullptr);
    EXPECT_EQ(sheet.size(), QSize(560, 460));
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("count"))->text(), QStringLiteral("1 issue"));
    EXPECT_FALSE(sheet.findChild<QWidget *>(QStringLiteral("jumpRow"))->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.findChild<QPushButton *>(QStringLiteral("repairSafeIssues"))->isVisibleTo(&sheet));
}

TEST_F(ReconcileSheetTest, GroupsLinksHiddenMissingFilesAndTheSafeButton)
{
    m_coordinator->setIssues({issue(QStringLiteral("duplicate"), QStringLiteral("a.mp4"), true),
                              issue(QStringLiteral("duplicate"), QStringLiteral("b.mp4")),
                              issue(QStringLiteral("orphaned metadata"), QStringLiteral("c.mp4"), true),
                              issue(QStringLiteral("missing file"), QStringLiteral("d.mp4"))});
    {
        ReconcileSheet sheet(*m_coordinator, *m_library, nullptr);
        EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("count"))->text(), QStringLiteral("4 issues"));
        const QStringList links = buttonTexts(sheet.findChild<QWidget *>(QStringLiteral("jumpRow")));
        EXPECT_EQ(links, (QStringList{QStringLiteral("duplicate · 2"), QStringLiteral("orphaned metadata · 1")}));
        EXPECT_EQ(sheet.findChild<QPushButton *>(QStringLiteral("repairSafeIssues"))->text(),
                  QStringLiteral("repair safe issues (2)"));
        const QStringList all = buttonTexts(&sheet);
        EXPECT_FALSE(all.contains(QStringLiteral("locate")));
        EXPECT_EQ(all.count(QStringLiteral("repair")), 2);
        EXPECT_TRUE(all.contains(QStringLiteral("locate + repair")));
        EXPECT_TRUE(all.contains(QStringLiteral("dismiss")));
    }
    Defaults::shared().setReconcileLibraryLocationMode(QStringLiteral("strictLocal"));
    ReconcileSheet strict(*m_coordinator, *m_library, nullptr);
    EXPECT_TRUE(buttonTexts(&strict).contains(QStringLiteral("locate")));
    EXPECT_TRUE(buttonTexts(strict.findChild<QWidget *>(QStringLiteral("jumpRow"))).contains(QStringLiteral("missing file · 1")));
}

TEST_F(ReconcileSheetTest, AnEmptyListShowsTheEmptyState)
{
    ReconcileSheet sheet(*m_coordinator, *m_library, nullptr);
    bool found = false;
    for (const QLabel *label : sheet.findChildren<QLabel *>())
        found = found || (label->text() == QStringLiteral("no issues found") && label->isVisibleTo(&sheet));
    EXPECT_TRUE(found);
    EXPECT_FALSE(sheet.findChild<QLabel *>(QStringLiteral("count"))->isVisibleTo(&sheet));
}
