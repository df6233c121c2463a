#include "MenuCommands.h"

#include "base/AppBus.h"
#include "base/Defaults.h"
#include "base/Paths.h"
#include "BuildStamp.h"
#include "download/QueueManager.h"
#include "help/HelpWindowController.h"
#include "main/MainWindow.h"
#include "main/MainWindowModel.h"
#include "main/QueueManagerBackend.h"
#include "records/Library.h"
#include "settings/SettingsWindowController.h"
#include "TempHome.h"
#include "tools/ToolInstallFlow.h"
#include "tools/ToolLocator.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

namespace {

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

QAction *menuItem(MainWindow &window, const QString &text)
{
    for (QAction *item : menuItems(window)) {
        if (item->text() == text)
            return item;
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
    return nullptr;
}

class MenuCommandsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        MenuCommands::connect(window);
    }

    Library library;
    QueueManager queue{library};
    ToolInstallFlow tools{ToolLocator::process(), [this] { return library.folder(); }};
    MainWindow window{new MainWindowModel(new QueueManagerBackend(&queue), &tools, library)};
};

TEST_F(MenuCommandsTest, HelpMenuHoldsTheCommandsAndNoMenuOffersUndo)
{
    const QList<QAction *> help = window.menuBar()->actions().last()->menu()->actions();
    QStringList texts;
    for (const QAction *item : help)
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(texts, QStringList({"Check for App Updates...", "-", "Take the Tour", "Corvantis Help", "-",
                                  "About Corvantis"}));
    EXPECT_EQ(menuItem(window, "Corvantis Help")->shortcuts(),
              QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+?")), QKeySequence(Qt::Key_F1)}));
    EXPECT_EQ(menuItem(window, "Settings...")->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    for (const QAction *item : menuItems(window)) {
        for (const char *absent : {"Undo", "Redo", "New"})
            EXPECT_FALSE(item->text().contains(QLatin1String(absent))) << item->text().toStdString();
    }
}

TEST_F(MenuCommandsTest, TakeTheTourRestartsTheTourAndReloadsOnce)
{
    Defaults &defaults = Defaults::shared();
    defaults.setOnboardingStep(3);
    defaults.setOnboardingMainStep(2);
    defaults.setOnboardingReportStep(10);
    defaults.setTourSkipHintVisible(true);
    defaults.setOnboardingBookmarkletFlash(true);
    QSignalSpy reloads(&AppBus::shared(), &AppBus::downloadComplete);

    menuItem(window, "Take the Tour")->trigger();

    EXPECT_EQ(defaults.onboardingStep(), 0);
    EXPECT_EQ(defaults.onboardingMainStep(), 0);
    EXPECT_EQ(defaults.onboardingReportStep(), 0);
    EXPECT_FALSE(defaults.tourSkipHintVisible());
    EXPECT_TRUE(defaults.onboardingBookmarkletFlash());
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads.count(), 1);
}

TEST_F(MenuCommandsTest, HelpKeysWorkFromAnyWindow)
{
    window.show();
    SettingsWindowController::shared().showWindow();
    QWidget *settings = SettingsWindowController::shared().window();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));

    QTest::keyClick(settings, Qt::Key_F1);
    QWidget *help = HelpWindowController::shared().window();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());

    help->close();
    QTest::keyClick(settings, Qt::Key_Question, Qt::ControlModifier);
    ASSERT_NE(HelpWindowController::shared().window(), nullptr);
    EXPECT_TRUE(HelpWindowController::shared().window()->isVisible());
}

TEST_F(MenuCommandsTest, AboutNamesTheBuild)
{
    menuItem(window, "About Corvantis")->trigger();
    menuItem(window, "About Corvantis")->trigger();
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first()->windowTitle(), QStringLiteral("About Corvantis"));
    EXPECT_TRUE(boxes.first()->text().contains(QStringLiteral("build ") + buildTimestamp()));
}

} // namespace
