/*
 * Drops a timeline file on the main window and follows it to its analysis in the history and
 * reports window. The drop is made by hand from an enter event and a drop event sent to the
 * content view; the outcome is then read through the shared history controller, because the report
 * shows in a different window. Both the window and the analysis arrive later, so the test polls
 * for each in turn before it checks the numbers.
 */
#include "WaitFor.h"
#include "HandedServices.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ToolInstallFlow.h"
#include "core/tools/ToolLocator.h"
#include "main/FakeQueue.h"
#include "ui/history/HistoryAndReportsView.h"
#include "ui/history/HistoryWindowController.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowPresenter.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/report/ReportResultsView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {

// The source report tab of the history and reports window, when that tab shows.
ProjectAnalysisView *reportScreen()
{
    // A null window and a window or tab of another type all come out as null, since qobject_cast
    // passes null through.
    auto *shell = qobject_cast<HistoryAndReportsView *>(HistoryWindowController::shared().window());
    return shell ? qobject_cast<ProjectAnalysisView *>(shell->currentTabView()) : nullptr;
}

class SourceReportDropTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        installStandInTools();
        settings().setOnboardingStep(3);
    }

    void TearDown() override
    {
        // The controller is shared, so its window would live on into the next test; it is closed
        // while the temporary home still stands.
        HistoryWindowController::shared().closeWindow();
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }
};

TEST_F(SourceReportDropTest, ATimelineDroppedOnTheMainWindowIsListedOnTheSourceReportTab)
{
    // At 25 frames a second, frames 0 to 100 are four seconds of interview.mov and 100 to 150 two
    // seconds of b-roll.mp4. The second clip has no pathurl, which leaves its name as the way to
    // list it.
    const QString timeline = writeFile(
        QStringLiteral("exports/cut.xml"),
        "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence><rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate>"
        "<media><video><track>"
        "<clipitem><start>0</start><end>100</end><file id=\"f1\"><name>interview.mov</name>"
        "<pathurl>file://localhost/media/interview.mov</pathurl></file></clipitem>"
        "<clipitem><start>100</start><end>150</end><file id=\"f2\"><name>b-roll.mp4</name></file></clipitem>"
        "</track></video></media></sequence></xmeml>\n");

    Library library{settings()};
    HandedServices handed{library};
    // The lambda keeps a reference to library and asks for the folder at each call, so library has
    // to be declared before tools and outlive it.
    ToolInstallFlow tools(ToolLocator::process(), settings(), [&library] { return library.folder(); });
    MainWindow window(new MainWindowPresenter(new FakeQueue, &tools, library, settings()), HandedServices::navigator());
    window.show();
    auto *content = window.findChild<ContentView *>();
    ASSERT_NE(content, nullptr);

    // The events point to this data without owning it, so it must stay alive through both sends.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(timeline)});
    // Qt hands a drop to the widget that accepted the enter before it, so the order of the two
    // events matters.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(content, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(content, &drop);

    ProjectAnalysisView *screen = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        screen = reportScreen();
        return screen && screen->isVisible();
    }, kEventLimitMs));
    // The tab can show before the analysis is done; text in the body marks the end of the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->resultsView()->bodyText().isEmpty(); }, kEventLimitMs));
    const ProjectAnalysisPresenter *model = screen->presenter();
    EXPECT_TRUE(screen->resultsView()->isVisible());
    EXPECT_EQ(model->fps(), 25);
    EXPECT_EQ(model->totalFiles(), 2);
    EXPECT_EQ(model->unidentifiedFiles(), (QStringList{QStringLiteral("interview.mov"), QStringLiteral("b-roll.mp4")}));
    EXPECT_TRUE(screen->resultsView()->bodyText().contains(QStringLiteral("b-roll.mp4")));
    EXPECT_TRUE(model->readError().isEmpty());
    EXPECT_EQ(settings().reportsAnalyzed(), 1);
}

} // namespace
