/*
 * Checks what the reconcile sheet shows for a given list of issues: its count, its links between
 * groups, its row buttons and its button for safe repairs. Issues go to the coordinator before the
 * sheet is built; the last test then changes them through the sheet itself. The sheets are never
 * shown, so visibility is asked with isVisibleTo(), which tells whether a widget would appear once
 * its window did. Widgets are found by object name or by text.
 */
#include "core/base/Defaults.h"
#include "ui/stats/ReconcileSheet.h"

#include "ReconcileLibrary.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class ReconcileSheetTest : public ReconcileRigTest<ReconcileLibrary>
{
protected:
    static ReconcileIssue issue(const QString &category, const QString &title, bool safe = false)
    {
        return ReconcileLibrary::issue(category, title, safe);
    }

    // Searches the whole tree below `parent`, but leaves out buttons hidden by themselves or by an
    // ancestor up to the window. A hidden jump row therefore gives an empty list.
    static QStringList buttonTexts(const QWidget *parent)
    {
        QStringList texts;
        for (const QPushButton *button : parent->findChildren<QPushButton *>())
            if (button->isVisibleTo(parent->window()))
                texts.append(button->text());
        return texts;
    }
};

} // namespace

TEST_F(ReconcileSheetTest, OneIssueHasNoJumpRow)
{
    m_rig->coordinator.setIssues({issue(QStringLiteral("duplicate"), QStringLiteral("a.mp4"))});
    ReconcileSheet sheet(m_rig->coordinator, m_rig->library, nullptr);
    EXPECT_EQ(sheet.size(), QSize(560, 460));
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("count"))->text(), QStringLiteral("1 issue"));
    EXPECT_FALSE(sheet.findChild<QWidget *>(QStringLiteral("jumpRow"))->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.findChild<QPushButton *>(QStringLiteral("repairSafeIssues"))->isVisibleTo(&sheet));
}

TEST_F(ReconcileSheetTest, GroupsLinksHiddenMissingFilesAndTheSafeButton)
{
    // Four issues in three groups, two of them safe. The missing file counts towards the 4, but
    // its group gets neither a link nor a locate button until the setting below changes.
    m_rig->coordinator.setIssues({issue(QStringLiteral("duplicate"), QStringLiteral("a.mp4"), true),
                              issue(QStringLiteral("duplicate"), QStringLiteral("b.mp4")),
                              issue(QStringLiteral("orphaned metadata"), QStringLiteral("c.mp4"), true),
                              issue(QStringLiteral("missing file"), QStringLiteral("d.mp4"))});
    {
        ReconcileSheet sheet(m_rig->coordinator, m_rig->library, nullptr);
        EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("count"))->text(), QStringLiteral("4 issues"));
        const QStringList links = buttonTexts(sheet.findChild<QWidget *>(QStringLiteral("jumpRow")));
        EXPECT_EQ(links, (QStringList{QStringLiteral("duplicate · 2"), QStringLiteral("orphaned metadata · 1")}));
        EXPECT_EQ(sheet.findChild<QPushButton *>(QStringLiteral("repairSafeIssues"))->text(),
                  QStringLiteral("repair safe issues (2)"));
        const QStringList all = buttonTexts(&sheet);
        // Whole texts are compared: "locate + repair" is not counted as "locate", nor "repair safe
        // issues (2)" as "repair".
        EXPECT_FALSE(all.contains(QStringLiteral("locate")));
        EXPECT_EQ(all.count(QStringLiteral("repair")), 2);
        EXPECT_TRUE(all.contains(QStringLiteral("locate + repair")));
        EXPECT_TRUE(all.contains(QStringLiteral("dismiss")));
    }
    // The first sheet is gone by now; the mode takes effect in a new one built after the change.
    settings().setReconcileLibraryLocationMode(QStringLiteral("strictLocal"));
    ReconcileSheet strict(m_rig->coordinator, m_rig->library, nullptr);
    EXPECT_TRUE(buttonTexts(&strict).contains(QStringLiteral("locate")));
    EXPECT_TRUE(buttonTexts(strict.findChild<QWidget *>(QStringLiteral("jumpRow"))).contains(QStringLiteral("missing file · 1")));
}

TEST_F(ReconcileSheetTest, AnEmptyListShowsTheEmptyState)
{
    ReconcileSheet sheet(m_rig->coordinator, m_rig->library, nullptr);
    bool found = false;
    for (const QLabel *label : sheet.findChildren<QLabel *>())
        found = found || (label->text() == QStringLiteral("no issues found") && label->isVisibleTo(&sheet));
    EXPECT_TRUE(found);
    EXPECT_FALSE(sheet.findChild<QLabel *>(QStringLiteral("count"))->isVisibleTo(&sheet));
}

TEST_F(ReconcileSheetTest, ARowsOwnDismissRedrawsTheSheet)
{
    // The safe issue is the one dismissed, so one action changes the count from 2 to 1 and also
    // hides the safe button.
    m_rig->coordinator.setIssues({issue(QStringLiteral("orphaned metadata"), QStringLiteral("a.mp4"), true),
                                  issue(QStringLiteral("duplicate"), QStringLiteral("b.mp4"))});
    ReconcileSheet sheet(m_rig->coordinator, m_rig->library, nullptr);
    EXPECT_EQ(sheet.findChild<QPushButton *>(QStringLiteral("repairSafeIssues"))->text(),
              QStringLiteral("repair safe issues (1)"));
    QPushButton *dismiss = nullptr;
    for (QPushButton *button : sheet.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("dismiss"))
            dismiss = button;
    ASSERT_NE(dismiss, nullptr);
    dismiss->click(); // the list is rebuilt while this button still handles its click
    // No event loop runs here, so widgets given to deleteLater() would still be found as children.
    // Delivering the deferred deletes first lets the checks see only the rebuilt list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_rig->coordinator.dismissedOrphanKeysRaw(), QStringLiteral("a.mp4"));
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("count"))->text(), QStringLiteral("1 issue"));
    EXPECT_FALSE(buttonTexts(&sheet).contains(QStringLiteral("dismiss")));
    EXPECT_FALSE(sheet.findChild<QPushButton *>(QStringLiteral("repairSafeIssues"))->isVisibleTo(&sheet));
}
