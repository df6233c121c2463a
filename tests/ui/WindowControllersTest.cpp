/*
 * Checks when the window controllers reuse a window and when they build a new one. A parameterized
 * test runs the same life cycle over five controllers: request, request again, close, request once
 * more. The tests after it cover what is special to single controllers: help requests that carry
 * an anchor or an error flag, history requests that carry a timeline file, the remembered size,
 * and placement over the active window. The controllers are shared between tests, so the tests
 * close the windows they leave open and the history tests start by closing any earlier one.
 */
#include "HandedServices.h"
#include "core/base/Defaults.h"
#include "TempHome.h"
#include "ui/debug/DebugWindowController.h"
#include "ui/help/HelpWindowController.h"
#include "ui/history/HistoryAndReportsView.h"
#include "ui/history/HistoryWindowController.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/settings/SettingsWindowController.h"
#include "ui/stats/StatsWindowController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

// One row of the table below. The two callables look up their controller when they are called, not
// when the table is built, so listing a case creates no window.
struct ControllerCase
{
    const char *name;
    std::function<void()> request;
    std::function<QWidget *()> window;
    QString title;
    QSize size;    // where the screen has the room
    QSize minimum; // invalid: none set
};

// GoogleTest finds this by the type's namespace and uses it to name the parameter in its messages;
// without it a case would print as raw bytes.
void PrintTo(const ControllerCase &c, std::ostream *os)
{
    *os << c.name;
}

class WindowControllers : public HandedServicesTest, public ::testing::WithParamInterface<ControllerCase>
{
};

TEST_P(WindowControllers, FrontWhileOnScreenRebuildOnceClosed)
{
    const ControllerCase &c = GetParam();
    c.request();
    // A QPointer turns null when its widget is destroyed, which the end of the test relies on to
    // see the old window go.
    QPointer<QWidget> first = c.window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    EXPECT_EQ(first->windowTitle(), c.title);
    // At its own size where the screen has the room for it and a title bar, else as large as the
    // screen allows; whole on screen, centred.
    const QRect free = first->screen()->availableGeometry();
    // An allowance in pixels, taken twice. With Settings at 500 by 700 the sum is 760: a free
    // height of 800 demands the full size, while a free height of 720 demands width 500 and a
    // height from 660 up to 699.
    constexpr int titleBar = 30;
    if (c.size.height() + 2 * titleBar <= free.height()) {
        EXPECT_EQ(first->size(), c.size);
    } else {
        EXPECT_EQ(first->width(), c.size.width());
        EXPECT_LT(first->height(), c.size.height());
        EXPECT_GE(first->height() + 2 * titleBar, free.height()) << "not as tall as the screen allows";
    }
    EXPECT_TRUE(free.contains(first->frameGeometry()));
    if (c.minimum.isValid()) {
        EXPECT_EQ(first->minimumSize(), c.minimum);
    }
    // The horizontal and vertical offsets are added together, so 24 pixels is the limit for both,
    // leaving some room for rounding and the frame.
    EXPECT_LE((first->frameGeometry().center() - free.center()).manhattanLength(), 24);

    c.request();
    EXPECT_EQ(c.window(), first.data());

    // Closing alone replaces nothing: the controller still returns the closed widget, and the next
    // request is what swaps it for a new one.
    first->close();
    EXPECT_EQ(c.window(), first.data());
    c.request();
    QWidget *second = c.window();
    EXPECT_NE(second, first.data());
    EXPECT_TRUE(second->isVisible());
    // Deferred deletes wait for the event loop, which this test never enters, so they are
    // delivered by hand before the old window is expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    second->close();
}

// The last argument turns the case name into the test's suffix, such as
// Windows/WindowControllers.FrontWhileOnScreenRebuildOnceClosed/Help, so names must be unique and
// made of letters, digits or underscores. An empty last size stays invalid and skips the minimum
// check.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowControllers,
    ::testing::Values(
        ControllerCase{"Settings", [] { SettingsWindowController::shared().showWindow(); },
                       [] { return SettingsWindowController::shared().window(); }, QStringLiteral("Settings"), {500, 700},
                       {500, 320}},
        ControllerCase{"Help", [] { HelpWindowController::shared().showWindow(); },
                       [] { return HelpWindowController::shared().window(); }, QStringLiteral("Corvantis Help"), {440, 560}, {}},
        ControllerCase{"History", [] { HistoryWindowController::shared().showWindow(HistoryTab::History); },
                       [] { return HistoryWindowController::shared().window(); }, QStringLiteral("history & reports"), {750, 480},
                       {600, 400}},
        ControllerCase{"Stats", [] { StatsWindowController::shared().showWindow(); },
                       [] { return StatsWindowController::shared().window(); }, QStringLiteral("library stats"), {720, 660},
                       {600, 400}},
        ControllerCase{"Debug", [] { DebugWindowController::shared().showWindow(); },
                       [] { return DebugWindowController::shared().window(); }, QStringLiteral("Corvantis debug panel (Ctrl+Alt+D)"),
                       {540, 680}, {}}),
    [](const ::testing::TestParamInfo<ControllerCase> &info) { return std::string(info.param.name); });

class HelpWindowTest : public HandedServicesTest
{
};

// Plain requests return the same widget, while an anchor or the error flag brings a new one. Each
// hint must be gone from the settings once showWindow returns, and the last request shows that the
// error hand-over does not repeat.
TEST_F(HelpWindowTest, AnAnchorOrAnErrorHandOverRebuildsAndIsConsumed)
{
    HelpWindowController &help = HelpWindowController::shared();
    Defaults &defaults = settings();
    help.showWindow();
    QWidget *plain = help.window();
    help.showWindow();
    EXPECT_EQ(help.window(), plain);

    help.showWindow(QStringLiteral("engine-update"));
    QWidget *anchored = help.window();
    EXPECT_NE(anchored, plain);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_TRUE(anchored->isVisible());
    EXPECT_FALSE(defaults.contains(Defaults::Key::HelpScrollAnchor));

    defaults.setHelpOpenedFromError(true);
    help.showWindow();
    QWidget *fromError = help.window();
    EXPECT_NE(fromError, anchored);
    EXPECT_FALSE(defaults.contains(Defaults::Key::HelpOpenedFromError));

    help.showWindow();
    EXPECT_EQ(help.window(), fromError);
    fromError->close();
}

class HistoryWindowTest : public HandedServicesTest
{
};

TEST_F(HistoryWindowTest, OnlyATimelineFileRebuildsAnOpenWindow)
{
    HistoryWindowController &history = HistoryWindowController::shared();
    // Unlike a close on the widget itself, closeWindow makes window() return null at once.
    history.closeWindow();
    EXPECT_EQ(history.window(), nullptr);

    history.showWindow(HistoryTab::SourceReport, QStringLiteral("/projects/cut.fcpxml"));
    QWidget *report = history.window();
    ASSERT_NE(report, nullptr);
    // The window is already open, so the requested tab is ignored: the source report tab is still
    // the current one below.
    history.showWindow(HistoryTab::History);
    EXPECT_EQ(history.window(), report);
    auto *shell = qobject_cast<HistoryAndReportsView *>(report);
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(qobject_cast<ProjectAnalysisView *>(shell->currentTabView()), nullptr);

    // A request with a file gets a new window even though one is open, and the old one is hidden.
    history.showWindow(HistoryTab::SourceReport, QStringLiteral("/projects/other.fcpxml"), true);
    QWidget *other = history.window();
    EXPECT_NE(other, report);
    EXPECT_FALSE(report->isVisible());

    history.closeWindow();
    EXPECT_FALSE(other->isVisible());
    history.showWindow(HistoryTab::History);
    EXPECT_NE(history.window(), other);
    EXPECT_TRUE(history.window()->isVisible());
}

// 680 by 430 lies between the minimum of 600 by 400 and the usual 750 by 480, so the size seen
// after reopening can be neither a clamped nor a default one.
TEST_F(HistoryWindowTest, OpensAtTheSizeItWasLeftAt)
{
    HistoryWindowController &history = HistoryWindowController::shared();
    history.closeWindow();
    history.showWindow(HistoryTab::History);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(history.window()));
    history.window()->resize(680, 430);
    history.closeWindow();
    history.showWindow(HistoryTab::History);
    EXPECT_EQ(history.window()->size(), QSize(680, 430));
    history.closeWindow();
    // Forgotten for the next test's window.
    history.rememberSize(QSize(750, 480));
}

class WindowPlacementTest : public HandedServicesTest
{
};

// A window opens over the one it was asked for from, still whole on screen.
TEST_F(WindowPlacementTest, AWindowOpensOverTheWindowItCameFrom)
{
    // The centre lies near x 290. A debug window 540 wide centred there starts near x 20, so on a
    // screen that begins at 0 it fits without being pushed sideways.
    QWidget from;
    from.setGeometry(60, 80, 460, 300);
    from.show();
    from.activateWindow();
    // Activation takes effect later, and the controller is asked while this window is the active
    // one, so the wait has to come first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&from));
    DebugWindowController::shared().showWindow();
    QWidget *debug = DebugWindowController::shared().window();
    ASSERT_NE(debug, nullptr);
    const QRect free = debug->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(debug->frameGeometry()));
    // Across, it is centred over the window; down, the screen is too short to centre it.
    EXPECT_LE(std::abs(debug->frameGeometry().center().x() - from.frameGeometry().center().x()), 8);
    debug->close();
}

} // namespace
