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

#include <functional>

namespace {

struct ControllerCase
{
    const char *name;
    std::function<void()> request;
    std::function<QWidget *()> window;
    QString title;
    QSize size;
    QSize minimum; // for a window of fixed size: that size; invalid: none set
};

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
    QPointer<QWidget> first = c.window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    EXPECT_EQ(first->windowTitle(), c.title);
    EXPECT_EQ(first->size(), c.size);
    if (c.minimum.isValid()) {
        EXPECT_EQ(first->minimumSize(), c.minimum);
    }
    const QPoint screenCentre = first->screen()->availableGeometry().center();
    EXPECT_LE((first->geometry().center() - screenCentre).manhattanLength(), 8);

    c.request();
    EXPECT_EQ(c.window(), first.data());

    first->close();
    EXPECT_EQ(c.window(), first.data());
    c.request();
    QWidget *second = c.window();
    EXPECT_NE(second, first.data());
    EXPECT_TRUE(second->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    second->close();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowControllers,
    ::testing::Values(
        ControllerCase{"Settings", [] { SettingsWindowController::shared().showWindow(); },
                       [] { return SettingsWindowController::shared().window(); }, "Settings", {500, 700},
                       {500, 700}},
        ControllerCase{"Help", [] { HelpWindowController::shared().showWindow(); },
                       [] { return HelpWindowController::shared().window(); }, "Corvantis Help", {440, 560}, {}},
        ControllerCase{"History", [] { HistoryWindowController::shared().showWindow(HistoryTab::History); },
                       [] { return HistoryWindowController::shared().window(); }, "history & reports", {750, 480},
                       {600, 400}},
        ControllerCase{"Stats", [] { StatsWindowController::shared().showWindow(); },
                       [] { return StatsWindowController::shared().window(); }, "library stats", {720, 660},
                       {600, 400}},
        ControllerCase{"Debug", [] { DebugWindowController::shared().showWindow(); },
                       [] { return DebugWindowController::shared().window(); }, "Corvantis debug panel (Ctrl+Alt+D)",
                       {540, 680}, {}}),
    [](const ::testing::TestParamInfo<ControllerCase> &info) { return std::string(info.param.name); });

class HelpWindowTest : public HandedServicesTest
{
};

TEST_F(HelpWindowTest, AnAnchorOrAnErrorHandOverRebuildsAndIsConsumed)
{
    HelpWindowController &help = HelpWindowController::shared();
    Defaults &defaults = Defaults::shared();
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
    history.closeWindow();
    EXPECT_EQ(history.window(), nullptr);

    history.showWindow(HistoryTab::SourceReport, QStringLiteral("/projects/cut.fcpxml"));
    QWidget *report = history.window();
    ASSERT_NE(report, nullptr);
    history.showWindow(HistoryTab::History);
    EXPECT_EQ(history.window(), report);
    auto *shell = qobject_cast<HistoryAndReportsView *>(report);
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(qobject_cast<ProjectAnalysisView *>(shell->currentTabView()), nullptr);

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

} // namespace
