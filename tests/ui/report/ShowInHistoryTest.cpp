/*
 * Follows the step from a finished report back to the history tab, where the list is narrowed to
 * the sources that the report found untagged. A real window is opened on the report tab and its
 * screen is given a canned analysis with one source of each relevant kind. Clicking the button
 * must keep the same window, switch its tab and pass on a filter made of video ids and file names.
 */
#include "WaitFor.h"
#include "../HandedServices.h"
#include "FakeReportServices.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "ui/history/HistoryAndReportsPresenter.h"
#include "ui/history/HistoryAndReportsView.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/history/HistoryTabView.h"
#include "ui/history/HistoryWindowController.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/report/ReportResultsView.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class ShowInHistoryTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        HistoryWindowController::shared().closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TempHomeTest::TearDown();
    }
};

TEST_F(ShowInHistoryTest, TheOpenWindowEndsOnItsHistoryTabFilteredToTheUntaggedSources)
{
    settings().setOnboardingStep(3);
    Library library{settings()};
    // Declared after the library it is built on, so it is destroyed before it.
    HandedServices handed{library};
    HistoryWindowController &controller = HistoryWindowController::shared();
    controller.showWindow(HistoryTab::SourceReport);
    auto *shell = qobject_cast<HistoryAndReportsView *>(controller.window());
    ASSERT_NE(shell, nullptr);
    QPointer<ProjectAnalysisView> screen = qobject_cast<ProjectAnalysisView *>(shell->currentTabView());
    ASSERT_NE(screen, nullptr);

    FakeReportServices fake;
    // Three kinds of source: one with a link, one with just a video id, and one with neither. The
    // linked clip and the stock clip must stay out of the filter, while the other two and the song
    // must be in it.
    fake.result.sources = {matchedSource(QStringLiteral("tagged.mp4"), QStringLiteral("ttttttttttt"),
                                         QStringLiteral("https://example.com/t")),
                           matchedSource(QStringLiteral("logged.mp4"), QStringLiteral("lllllllllll")),
                           matchedSource(QStringLiteral("adopted.mov"))};
    fake.result.audioSources = {matchedSource(QStringLiteral("song.mp3"))};
    fake.result.stockSources = {matchedSource(QStringLiteral("getty_1.mov"))};
    // The analyser is swapped before the file is handed over, so the result is the one prepared
    // above and not something read from cut.xml.
    screen->presenter()->setAnalyzerForTesting(fake.services().analyzeFile);
    screen->presenter()->analyzeFile(homePath(QStringLiteral("cut.xml")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->presenter()->hasAnalyzed(); }, kEventLimitMs));
    ASSERT_TRUE(screen->resultsView()->untaggedBand()->isVisible());

    screen->resultsView()->showInHistoryButton()->click();

    // The same pointer as before the click shows that the open window was reused and not replaced.
    EXPECT_EQ(controller.window(), shell);
    EXPECT_EQ(shell->presenter()->selectedTab(), HistoryTab::History);
    auto *history = qobject_cast<HistoryTabView *>(shell->currentTabView());
    ASSERT_NE(history, nullptr);
    // The filter is optional and is dereferenced below, so the test stops here if none was set.
    ASSERT_TRUE(history->tabModel()->sourceFilter().has_value());
    EXPECT_EQ(history->tabModel()->sourceFilter()->videoIds, QSet<QString>{QStringLiteral("lllllllllll")});
    // The extra parentheses keep the commas of the braced list from being taken as separate macro
    // arguments. The id filter holds one entry, since the adopted clip and the song have no video
    // id and can be matched by file name alone.
    EXPECT_EQ(history->tabModel()->sourceFilter()->filenames,
              (QSet<QString>{QStringLiteral("logged.mp4"), QStringLiteral("adopted.mov"), QStringLiteral("song.mp3")}));
    EXPECT_TRUE(history->sourceFilterBanner()->isVisibleTo(shell)) << "the filter's banner came with the filter";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(screen.isNull());
}

} // namespace
