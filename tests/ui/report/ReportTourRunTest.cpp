/*
 * Drives the guided tour through the real history window with real button clicks and real
 * services, so the steps that the model tests fake are run here. The fixture seeds a log with one
 * user row and one demo row. Each test then opens the window on the history tab and clicks on to
 * the source report, where it waits for the demo timeline to be analysed. One test follows the
 * tour until the history tab takes over again, the other leaves it by the skip button. Both read
 * the outcome from the widgets and from the stored onboarding keys, and the skip test also reads
 * the log file.
 */
#include "WaitFor.h"
#include "../HandedServices.h"
#include "LogRows.h"
#include "TempHome.h"

#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/base/WorkPool.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/support/DemoProject.h"
#include "ui/history/HistoryAndReportsPresenter.h"
#include "ui/history/HistoryAndReportsView.h"
#include "ui/history/HistoryWindowController.h"
#include "ui/report/CaptionMockupSheetView.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/report/ReportDemoBanner.h"
#include "ui/report/ReportResultsView.h"
#include "ui/report/TimelineMapView.h"
#include "ui/widgets/TourBannerFrame.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ProjectAnalysis::ReportFormat;

// The tour walked through the real history and reports window, over the demo timeline that the
// history tab's banner writes and the real analysis reads.
class ReportTourRunTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // One row of the user's and one of the demo project's in the library's log.
        writeFile(library().log().csvPath(),
                  "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
                  "2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n"
                  "2024-03-01 09:00,demo,Demo,Demo,https://example.com/d,20240101,"
                      + DemoProject::videoIds().first().toUtf8() + ",demo.mp4,,\n");
        // The services are handed out once the log is on disk, so a window opened by a test finds
        // both rows in it.
        m_handed.emplace(library());
    }

    void TearDown() override
    {
        // The window goes first and its queued deletions are delivered at once, while the services
        // its widgets were given still exist. The services go next, and the temporary home under
        // them last.
        HistoryWindowController::shared().closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The analysis, the report builds and the library's reload after the demo removal end
        // before the home they read goes.
        WorkPool::waitForDone();
        // A finished worker may have queued a result for the main thread, so those events are run
        // before the services are reset.
        QCoreApplication::processEvents();
        m_handed.reset();
        TempHomeTest::TearDown();
    }

    std::optional<HandedServices> m_handed;

    // Gives null when no window is open, since qobject_cast passes a null pointer through. The
    // tests assert on it before they use it.
    HistoryAndReportsView *shell() const
    {
        return qobject_cast<HistoryAndReportsView *>(HistoryWindowController::shared().window());
    }

    // The report screen on show, once its analysis has come in.
    ProjectAnalysisView *analysedScreen() const
    {
        // The open window is dereferenced unchecked, so shell() must be known to be non-null here.
        // Null comes back both when another tab is on show and when the analysis does not finish
        // within the limit.
        auto *screen = qobject_cast<ProjectAnalysisView *>(shell()->currentTabView());
        if (!screen)
            return nullptr;
        if (!QTest::qWaitFor([&] { return screen->presenter()->hasAnalyzed(); }, kEventLimitMs))
            return nullptr;
        return screen;
    }
};

TEST_F(ReportTourRunTest, TheTourStepsThroughTheReportsAndHandsOverToTheHistoryTab)
{
    Defaults &defaults = settings();
    // The keys are stored before the window opens, so that it comes up with the tour's banner on
    // the history tab.
    defaults.setOnboardingStep(1);
    defaults.setOnboardingMainStep(5);
    HistoryWindowController::shared().showWindow(HistoryTab::History, QString(), true);
    ASSERT_NE(shell(), nullptr);
    shell()->tourBanner()->nextButton()->click();
    ASSERT_EQ(shell()->presenter()->selectedTab(), HistoryTab::SourceReport);

    // A guarded pointer, because the end of the test checks that the screen has been deleted, and
    // a raw pointer could not show that.
    QPointer<ProjectAnalysisView> screen = analysedScreen();
    ASSERT_FALSE(screen.isNull());
    ProjectAnalysisPresenter *model = screen->presenter();
    ReportDemoBanner *banner = screen->tourBanner();
    EXPECT_EQ(model->format(), ReportFormat::TimelineMap);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FALSE(banner->prevButton()->isVisible());

    // Step 1: the clip used three times pulses on the map.
    banner->nextButton()->click();
    auto *map = qobject_cast<TimelineMapView *>(screen->resultsView()->currentBody());
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isPulsing());
    EXPECT_TRUE(banner->paragraphs().first().contains(QStringLiteral("Heavy Rainfall")));

    // The step was 1 after the first click, so these three clicks pass 2 and 3 and stop at 4, the
    // step that brings up the HTML report.
    banner->nextButton()->click();
    banner->nextButton()->click();
    banner->nextButton()->click();
    EXPECT_EQ(defaults.onboardingReportStep(), 4);
    EXPECT_EQ(model->format(), ReportFormat::Html);
    EXPECT_EQ(screen->resultsView()->currentBody()->objectName(), QStringLiteral("htmlReportView"));

    banner->nextButton()->click();
    EXPECT_EQ(model->format(), ReportFormat::Compact);
    // The body text may arrive after the format has changed, so the test waits for it instead of
    // reading it straight after the click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->resultsView()->bodyText().isEmpty(); }, kEventLimitMs));

    banner->nextButton()->click();
    QPointer<CaptionMockupSheetView> sheet = screen->captionSheet();
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());
    // The same button does two things: the first click moves the sheet from slide 0 to slide 1,
    // the second closes it by clearing the model's flag.
    sheet->slideButton()->click();
    EXPECT_EQ(sheet->captionSlide(), 1);
    sheet->slideButton()->click();
    EXPECT_FALSE(model->showCaptionMockup());

    // Step 7 belongs to the history tab: the report screen goes once the event loop has turned.
    banner->nextButton()->click();
    EXPECT_EQ(defaults.onboardingReportStep(), 7);
    EXPECT_EQ(shell()->presenter()->selectedTab(), HistoryTab::History);
    EXPECT_TRUE(shell()->syncBanner()->isVisible());
    EXPECT_FALSE(screen.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(screen.isNull());
}

TEST_F(ReportTourRunTest, SkipTourEndsTheTourRemovesTheDemoRowsAndClosesTheWindow)
{
    Defaults &defaults = settings();
    defaults.setOnboardingStep(1);
    defaults.setOnboardingMainStep(5);
    HistoryWindowController::shared().showWindow(HistoryTab::History, QString(), true);
    ASSERT_NE(shell(), nullptr);
    shell()->tourBanner()->nextButton()->click();
    ProjectAnalysisView *screen = analysedScreen();
    ASSERT_NE(screen, nullptr);
    screen->tourBanner()->nextButton()->click();
    screen->tourBanner()->nextButton()->click();
    screen->tourBanner()->nextButton()->click();
    ASSERT_EQ(defaults.onboardingReportStep(), 3);

    // The spy is in place before the click, so a signal sent while the click is still being
    // handled is counted too.
    QSignalSpy reloaded(&AppBus::shared(), &AppBus::downloadComplete);
    screen->tourBanner()->skipButton()->click();
    EXPECT_TRUE(defaults.tourSkipHintVisible());
    // The real end of the tour rewrites the keys: the onboarding step goes to 3, and the report
    // step, which was 3, goes to 0 along with the main step.
    EXPECT_EQ(defaults.onboardingStep(), 3);
    EXPECT_EQ(defaults.onboardingReportStep(), 0);
    EXPECT_EQ(defaults.onboardingMainStep(), 0);
    EXPECT_FALSE(defaults.onboardingBookmarkletFlash());
    EXPECT_FALSE(HistoryWindowController::shared().window()->isVisible());
    // wait() notices just the signals that arrive after it is called, so the count is looked at
    // first. Without that, a signal already received would end in a timeout.
    EXPECT_TRUE(reloaded.count() > 0 || reloaded.wait(kEventLimitMs));
    const QList<QStringList> rows = logRowsOnDisk(library().log().csvPath());
    // Of the two seeded rows the demo one is gone and the user's alpha.mp4 is left. The size is
    // asserted first because first() needs a row to return.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().contains(QStringLiteral("alpha.mp4")));
}

} // namespace
