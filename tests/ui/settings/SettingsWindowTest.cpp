/*
 * Checks which tab the settings window opens on, when its panes are built, and how the stored tab
 * and the window follow each other. The tests go through one shared controller, so the window is
 * closed after each of them. A choice travels both ways: turning a tab stores its tag, and storing
 * a tag turns a window that is open.
 */
#include "../HandedServices.h"
#include "core/base/Defaults.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindowController.h"

#include "TempHome.h"

#include <QScrollArea>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class SettingsWindowTest : public HandedServicesTest
{
protected:
    void TearDown() override
    {
        // The controller outlives the test, so a window left open would reach the next one; a test
        // that failed early may have none.
        if (QWidget *window = controller().window())
            window->close();
        HandedServicesTest::TearDown();
    }

    static SettingsWindowController &controller() { return SettingsWindowController::shared(); }

    // The tabs of the window the controller shows now.
    static QTabWidget *tabs()
    {
        // The cast also gives null when there is no window, so callers get a null pointer along
        // with the failure.
        auto *view = qobject_cast<SettingsView *>(controller().window());
        EXPECT_NE(view, nullptr);
        return view ? view->tabs() : nullptr;
    }

    // Needs a window shown before. Fetch tabs() again afterwards instead of keeping the old
    // pointer.
    static void reopen()
    {
        controller().window()->close();
        controller().showWindow();
    }
};

TEST_F(SettingsWindowTest, SixTabsInOrderOpeningOnGeneralWithoutAStoredChoice)
{
    controller().showWindow();
    QTabWidget *t = tabs();
    ASSERT_NE(t, nullptr);
    const QStringList labels{QStringLiteral("General"), QStringLiteral("Library"), QStringLiteral("Proxies"),
                             QStringLiteral("Diagnostics"), QStringLiteral("Attribution"), QStringLiteral("Advanced")};
    // ASSERT, because a longer tab row would make labels.at() read past its end.
    ASSERT_EQ(t->count(), labels.size());
    for (int tag = 0; tag < t->count(); ++tag) {
        EXPECT_EQ(t->tabText(tag), labels.at(tag));
        EXPECT_FALSE(t->tabIcon(tag).isNull());
    }
    EXPECT_EQ(t->currentIndex(), 0);
    // Falling back to General must not write that choice into the settings.
    EXPECT_FALSE(settings().contains(Defaults::Key::SettingsSelectedTab));
}

// Each pane but the first is built when its tab is first chosen, or when the tour turns the window
// to it: none is ever shown empty.
TEST_F(SettingsWindowTest, EveryTabShowsItsPaneWhenChosen)
{
    // Opening on a later tab leaves even General without a pane, as the loop below checks.
    settings().setSettingsSelectedTab(SettingsView::Diagnostics);
    controller().showWindow();
    QTabWidget *t = tabs();
    ASSERT_NE(t, nullptr);
    // Every tab page is a scroll area from the start; its inner widget stays null until the pane
    // is built.
    const auto paneOf = [t](int tag) {
        auto *area = qobject_cast<QScrollArea *>(t->widget(tag));
        return area ? area->widget() : nullptr;
    };
    ASSERT_NE(paneOf(SettingsView::Diagnostics), nullptr);
    for (int tag : {int(SettingsView::General), int(SettingsView::LibraryTab), int(SettingsView::Attribution)})
        EXPECT_EQ(paneOf(tag), nullptr) << tag;

    t->setCurrentIndex(SettingsView::LibraryTab);
    EXPECT_NE(paneOf(SettingsView::LibraryTab), nullptr);
    // Only the setting is written here; the open window must turn by itself, before the next line
    // reads it.
    settings().setSettingsSelectedTab(SettingsView::Attribution);
    EXPECT_EQ(t->currentIndex(), int(SettingsView::Attribution));
    EXPECT_NE(paneOf(SettingsView::Attribution), nullptr);
    for (int tag = 0; tag < t->count(); ++tag) {
        t->setCurrentIndex(tag);
        QWidget *pane = paneOf(tag);
        ASSERT_NE(pane, nullptr) << tag;
        // A widget is visible only if its parents are too, so this holds just for the pane of the
        // current tab.
        EXPECT_TRUE(pane->isVisible()) << tag;
        EXPECT_EQ(qobject_cast<SettingsView *>(controller().window())->pane(SettingsView::Tab(tag)), pane);
    }
}

TEST_F(SettingsWindowTest, TheTabChosenLastOpensAgainAlsoAfterARestart)
{
    controller().showWindow();
    tabs()->setCurrentIndex(SettingsView::Proxies);
    EXPECT_EQ(settings().settingsSelectedTab(), SettingsView::Proxies);

    reopen();
    EXPECT_EQ(tabs()->currentIndex(), SettingsView::Proxies);

    // A restart reads the same file afresh.
    const QString file = settings().fileName();
    // Pending changes have to reach the file before it is read again, or the stored tab could be
    // missing from it.
    settings().sync();
    settings().useFile(file);
    reopen();
    EXPECT_EQ(tabs()->currentIndex(), SettingsView::Proxies);
}

TEST_F(SettingsWindowTest, TheToursStoredZeroShowsGeneralAlsoInAnOpenWindow)
{
    // The tour asks for the window through the navigator, as every window does.
    WindowNavigator &navigator = HandedServices::navigator();
    settings().setSettingsSelectedTab(SettingsView::Proxies);
    controller().showWindow();
    QWidget *open = controller().window();
    ASSERT_EQ(tabs()->currentIndex(), SettingsView::Proxies);

    settings().setSettingsSelectedTab(0);
    navigator.showSettings();
    // The same window is turned, not replaced by a second one.
    EXPECT_EQ(controller().window(), open);
    EXPECT_EQ(tabs()->currentIndex(), SettingsView::General);

    tabs()->setCurrentIndex(SettingsView::Proxies);
    controller().window()->close();
    // Stored while the window is closed, so the zero has to take effect through the next opening.
    settings().setSettingsSelectedTab(0);
    navigator.showSettings();
    EXPECT_EQ(tabs()->currentIndex(), SettingsView::General);
}

TEST_F(SettingsWindowTest, AStoredTagOfNoTabShowsGeneral)
{
    // The six tabs have tags 0 to 5, so 9 names none of them.
    settings().setSettingsSelectedTab(9);
    controller().showWindow();
    EXPECT_EQ(tabs()->currentIndex(), SettingsView::General);
}

} // namespace
