/*
 * Works the main window's menu bar, its window-wide keys and the updater's alert as a user would,
 * then reads the effect back from settings, signal spies and the widgets on screen. Each test gets
 * a fresh main window over its own library and queue, and the menu commands are connected before
 * the test body runs. Items are looked up by their text and triggered directly, while keys go to
 * whichever window is in front. The settings and help windows, the updater and the bus are shared
 * objects reached through shared(), so a spy has to be in place before the action it counts.
 */
#include "WaitFor.h"
#include "../ui/HandedServices.h"
#include "app/MenuCommands.h"

#include "app/BuildStamp.h"
#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/base/Paths.h"
#include "core/download/QueueManager.h"
#include "core/records/Library.h"
#include "core/tools/AppUpdateManager.h"
#include "core/tools/ToolInstallFlow.h"
#include "core/tools/ToolLocator.h"
#include "TempHome.h"
#include "ui/help/HelpWindowController.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowPresenter.h"
#include "ui/main/QueueManagerBackend.h"
#include "ui/main/rules/UpdateReminder.h"
#include "ui/settings/SettingsWindowController.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Flattens the menu bar one level deep, in menu order and without separators. Each entry of the
// bar must open a menu, since menu->menu() is used unchecked; an entry with a submenu would be
// listed itself, but not what is inside it.
QList<QAction *> menuItems(MainWindow &window)
{
    QList<QAction *> items;
    for (QAction *menu : window.menuBar()->actions()) {
        for (QAction *item : menu->menu()->actions()) {
            if (!item->isSeparator())
                items << item;
        }
    }
    return items;
}

// Returns the first item whose text matches exactly, so the dots of "Settings..." belong to the
// search. ADD_FAILURE is used because gtest's fatal assertions need a function returning void;
// callers use the result at once, so the text must exist.
QAction *menuItem(MainWindow &window, const QString &text)
{
    for (QAction *item : menuItems(window)) {
        if (item->text() == text)
            return item;
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
    return nullptr;
}

// Searches every widget of the application, whatever its parent, so a sheet over any window is
// found. A box that was closed but not yet deleted is left out by the visibility test.
QList<QMessageBox *> visibleBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

// The members are built in the order declared and destroyed in reverse: the window goes before the
// tools, queue and library its presenter was given. The folder callback captures the fixture and
// asks the library each time it is called.
class MenuCommandsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The window already exists here, as gtest constructs the fixture before calling SetUp.
        MenuCommands::connect(window, settings(), HandedServices::navigator());
    }

    Library library{settings()};
    QueueManager queue{library};
    ToolInstallFlow tools{ToolLocator::process(), settings(), [this] { return library.folder(); }};
    MainWindow window{new MainWindowPresenter(new QueueManagerBackend(&queue), &tools, library, settings()),
                      HandedServices::navigator()};
    HandedServices handed{library};
};

TEST_F(MenuCommandsTest, HelpMenuHoldsTheCommandsAndNoMenuOffersUndo)
{
    // Read straight from the last menu rather than through menuItems(), which would drop the
    // separators this test checks.
    const QList<QAction *> help = window.menuBar()->actions().last()->menu()->actions();
    QStringList texts;
    for (const QAction *item : help)
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(texts, QStringList({QStringLiteral("Check for App Updates..."), QStringLiteral("-"), QStringLiteral("Take the Tour"), QStringLiteral("Corvantis Help"), QStringLiteral("-"),
                                  QStringLiteral("About Corvantis")}));
    // The lists are compared in order, so Ctrl+? has to stay the first, primary shortcut and F1
    // the second.
    EXPECT_EQ(menuItem(window, QStringLiteral("Corvantis Help"))->shortcuts(),
              QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+?")), QKeySequence(Qt::Key_F1)}));
    EXPECT_EQ(menuItem(window, QStringLiteral("Settings..."))->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    // The search is by part of the text and minds letter case: "New Folder" would fail here,
    // "Renew" would not.
    for (const QAction *item : menuItems(window)) {
        for (const char *absent : {"Undo", "Redo", "New"})
            EXPECT_FALSE(item->text().contains(QLatin1String(absent))) << item->text().toStdString();
    }
}

TEST_F(MenuCommandsTest, TakeTheTourRestartsTheTourAndReloadsOnce)
{
    Defaults &defaults = settings();
    // Values other than the defaults expected afterwards, so that a step the command forgot to
    // reset would show.
    defaults.setOnboardingStep(3);
    defaults.setOnboardingMainStep(2);
    defaults.setOnboardingReportStep(10);
    defaults.setTourSkipHintVisible(true);
    defaults.setOnboardingBookmarkletFlash(true);
    QSignalSpy reloads(&AppBus::shared(), &AppBus::downloadComplete);

    menuItem(window, QStringLiteral("Take the Tour"))->trigger();

    EXPECT_EQ(defaults.onboardingStep(), 0);
    EXPECT_EQ(defaults.onboardingMainStep(), 0);
    EXPECT_EQ(defaults.onboardingReportStep(), 0);
    EXPECT_FALSE(defaults.tourSkipHintVisible());
    // The flash was switched on above and has to survive: restarting the tour resets the steps and
    // the skip hint, not this.
    EXPECT_TRUE(defaults.onboardingBookmarkletFlash());
    // Lets a queued reload arrive before counting, so a second one posted to the event loop would
    // be caught too.
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads.count(), 1);
}

TEST_F(MenuCommandsTest, HelpKeysWorkFromAnyWindow)
{
    window.show();
    SettingsWindowController::shared().showWindow();
    QWidget *settings = SettingsWindowController::shared().window();
    ASSERT_NE(settings, nullptr);
    // Shortcuts are matched against the active window, so a key sent before the activation could
    // go unanswered.
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings, kEventLimitMs));

    QTest::keyClick(settings, Qt::Key_F1);
    QWidget *help = HelpWindowController::shared().window();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());

    // Closed first, so that the second key has to bring the window up by itself. The window is
    // then asked for again, which keeps the test independent of whether the old one outlives its
    // closing.
    help->close();
    QTest::keyClick(settings, Qt::Key_Question, Qt::ControlModifier);
    ASSERT_NE(HelpWindowController::shared().window(), nullptr);
    EXPECT_TRUE(HelpWindowController::shared().window()->isVisible());
}

// The desktop's window keys: quit from any window, close the window in front, and Escape closes
// the settings and help windows as it closes a dialog.
TEST_F(MenuCommandsTest, WindowKeysWorkFromAnyWindow)
{
    window.show();
    // Counts the request alone; the main window is still visible after Ctrl+Q, as checked further
    // down.
    QSignalSpy quits(&window, &MainWindow::quitRequested);
    SettingsWindowController::shared().showWindow();
    QWidget *settings = SettingsWindowController::shared().window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings, kEventLimitMs));
    QTest::keyClick(settings, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits.count(), 1);

    QTest::keyClick(settings, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(window.isVisible());

    // Pairs a name for the failure message with a function that shows the window and returns it.
    // Opening happens inside the loop, one window at a time, so the one just opened is the one
    // that becomes active and gets Escape.
    struct Opened {
        const char *name;
        std::function<QWidget *()> open;
    };
    const Opened windows[] = {
        {"settings", [] { SettingsWindowController::shared().showWindow(); return SettingsWindowController::shared().window(); }},
        {"help", [] { HelpWindowController::shared().showWindow(); return HelpWindowController::shared().window(); }},
    };
    for (const Opened &opened : windows) {
        QWidget *shown = opened.open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown, kEventLimitMs)) << opened.name;
        QTest::keyClick(shown, Qt::Key_Escape);
        EXPECT_FALSE(shown->isVisible()) << opened.name;
    }
    EXPECT_TRUE(window.isVisible());
    // Still the one request from Ctrl+Q: neither Ctrl+W nor Escape asks to quit.
    EXPECT_EQ(quits.count(), 1);
}

TEST_F(MenuCommandsTest, AboutNamesTheBuild)
{
    // Asked for twice on purpose: the size check below expects a single visible box, not one for
    // each request.
    menuItem(window, QStringLiteral("About Corvantis"))->trigger();
    menuItem(window, QStringLiteral("About Corvantis"))->trigger();
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first()->windowTitle(), QStringLiteral("About Corvantis"));
    EXPECT_TRUE(boxes.first()->text().contains(QStringLiteral("build ") + buildTimestamp()));
}

// The menu and the update reminder both ask the application updater; an unconfigured build
// answers with its alert, shown once however often the check is asked for.
TEST_F(MenuCommandsTest, UpdateChecksShowTheUpdatersAlert)
{
    window.show();
    // The alert is expected to hang on the window in use, so the main window has to be the active
    // one before the check is asked for.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kEventLimitMs));
    QSignalSpy asked(&AppUpdateManager::shared(), &AppUpdateManager::configurationAlertRequested);

    menuItem(window, QStringLiteral("Check for App Updates..."))->trigger();
    menuItem(window, QStringLiteral("Check for App Updates..."))->trigger();
    // Each check emits the signal, so two requests count 2, while only one box may be on screen.
    EXPECT_EQ(asked.count(), 2);
    QList<QMessageBox *> boxes = visibleBoxes();
    ASSERT_EQ(boxes.size(), 1);
    QMessageBox *box = boxes.first();
    EXPECT_EQ(box->text(), QStringLiteral("updates come from the system"));
    EXPECT_EQ(box->informativeText(), AppUpdateManager::notConfiguredNotice());
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("ok"));
    // A sheet of the window the user was in.
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->buttons().first()->click();
    // Gives the closing of the box a turn of the event loop before looking for boxes again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(visibleBoxes().isEmpty());

    // Without an updater the reminder never shows, so its "check now" is never offered.
    settings().setAppLaunchCount(5);
    EXPECT_FALSE(UpdateReminder(settings(), nullptr, nullptr).isVisible());
}

// The settings window's "check now" asks the same updater; its alert is a sheet of the settings
// window, where the user pressed it.
TEST_F(MenuCommandsTest, CheckNowInTheSettingsShowsTheAlertOverTheSettingsWindow)
{
    window.show();
    // Set before the window is shown, and before the local variable below named settings hides the
    // fixture's settings().
    settings().setSettingsSelectedTab(0);
    SettingsWindowController::shared().showWindow();
    QWidget *settings = SettingsWindowController::shared().window();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings, kEventLimitMs));

    // Found by object name at any depth, so moving the button within the window or rewording it
    // does not break the test.
    auto *check = settings->findChild<QPushButton *>(QStringLiteral("checkNow"));
    ASSERT_NE(check, nullptr);
    QTest::mouseClick(check, Qt::LeftButton);
    const QList<QMessageBox *> boxes = visibleBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first()->text(), QStringLiteral("updates come from the system"));
    EXPECT_EQ(boxes.first()->parentWidget(), settings);
    EXPECT_EQ(boxes.first()->windowModality(), Qt::WindowModal);
    boxes.first()->buttons().first()->click();
    // The window is shared, so it is closed here rather than left open for the next test.
    settings->close();
}

} // namespace
