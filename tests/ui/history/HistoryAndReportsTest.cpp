/*
 * Drives the history and reports window through the guided tour, its tab changes and its closing,
 * with plain labels in place of the real tabs. A test sets the tour keys with setTour(), opens a
 * window with open(), presses banner or tab buttons, and then reads the settings, the presenter
 * and the record of tabs built. That record, the close counter and the answer of the demo timeline
 * writer are fixture members that outlive a single open(), so a test clears the record before it
 * counts the builds of a further window.
 */
#include "TempHome.h"
#include "WaitFor.h"

#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/support/DemoProject.h"
#include "ui/history/HistoryAndReportsPresenter.h"
#include "ui/history/HistoryAndReportsView.h"
#include "ui/widgets/TourBannerFrame.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What a tab builder was asked for.
struct BuiltTab
{
    HistoryTab tab;
    QString timeline;
    bool fromDemo;
    // True when the builder was handed a list of demo entries. This is separate from fromDemo: at
    // tour step 1 a window opened without fromDemo still gets demo rows.
    bool demoRows;
};

class HistoryAndReportsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The manager is shared by the whole process, so events of an earlier test would otherwise
        // turn up in windowEvents().
        DiagnosticsManager::shared().clear();
    }

    // Writes the keys one after another, so a window that is already open may meet a mixture:
    // going from 1/5/0 to 2/5/7 passes through 2/5/0.
    void setTour(qint64 step, qint64 mainStep, qint64 reportStep)
    {
        Defaults &defaults = settings();
        defaults.setOnboardingStep(step);
        defaults.setOnboardingMainStep(mainStep);
        defaults.setOnboardingReportStep(reportStep);
    }

    // A shell whose tabs are plain labels; every build is recorded.
    HistoryAndReportsView &open(HistoryTab tab, const QString &timeline = QString(), bool fromDemo = false)
    {
        auto *model = new HistoryAndReportsPresenter(tab, timeline, fromDemo, library(), settings(),
                                                     DiagnosticsManager::shared());
        // The lambda reads the member when the writer is called, not when it is installed. An
        // empty answer plays the part of a demo timeline that could not be written.
        model->setTimelineWriterForTesting([this] { return timelineAnswer; });
        QObject::connect(model, &HistoryAndReportsPresenter::windowCloseRequested, model, [this] { ++closes; });
        // The new window is complete before the assignment destroys the old one, so a reference
        // returned by an earlier open() must not be used after the next call. The tab builder
        // already runs for the first tab during open().
        view = std::make_unique<HistoryAndReportsView>(
            model, [this](HistoryTab tab, const QString &timeline, bool fromDemo,
                          const std::optional<QList<HistoryEntry>> &demo) {
                built.push_back({tab, timeline, fromDemo, demo.has_value()});
                if (demo) {
                    EXPECT_EQ(demo->size(), DemoProject::historyEntries().size());
                }
                return new QLabel(historyTabText(tab));
            });
        view->resize(750, 480);
        view->show();
        return *view;
    }

    // Needs a window from open(), and follows the member to the latest one.
    HistoryAndReportsPresenter &model() { return *view->presenter(); }

    static QStringList lines(TourBannerFrame *banner)
    {
        QStringList seen;
        for (int n = 0; n < banner->textColumn()->count(); ++n) {
            // Items such as spacers have no widget, and the cast then gives null.
            auto *label = qobject_cast<QLabel *>(banner->textColumn()->itemAt(n)->widget());
            // isHidden() asks about the label's own state, so lines still count when the banner
            // around them is not on screen.
            if (label && !label->isHidden())
                seen.append(label->text());
        }
        return seen;
    }

    // The window events logged so far: message and tab.
    static QList<std::pair<QString, QString>> windowEvents()
    {
        QList<std::pair<QString, QString>> events;
        for (const DiagnosticsEventMemory &event : DiagnosticsManager::shared().recentEvents()) {
            // Both kinds of window event, for the view and for its tabs, start with this word;
            // other diagnostics are left out.
            if (event.persisted.message.startsWith(QStringLiteral("history")))
                events.append({event.persisted.message, event.persisted.details.value(QStringLiteral("tab"))});
        }
        return events;
    }

    std::unique_ptr<HistoryAndReportsView> view;
    std::vector<BuiltTab> built;
    // Empty unless a test sets it, so writing the demo timeline fails by default.
    std::optional<QUrl> timelineAnswer;
    int closes = 0;
};

TEST_F(HistoryAndReportsTest, TheTourStepsChooseTheBannerAndTheDemoRows)
{
    using Kind = HistoryTourBanner::Kind;
    // The main step counts only at step 1: below 3 there is no banner, 3 to 5 are the pages, and 9
    // is held at page 5. The report step counts only at step 2, where 7 brings the sync banner and
    // 6 does not. Demo rows go with steps 1 and 2, banner or not.
    const struct
    {
        qint64 step, mainStep, reportStep;
        Kind kind;
        int page;
        bool demoRows;
    } cases[] = {
        {1, 0, 0, Kind::None, 0, true}, {1, 1, 0, Kind::None, 0, true}, {1, 2, 0, Kind::None, 0, true},
        {1, 3, 0, Kind::Tour, 3, true}, {1, 4, 0, Kind::Tour, 4, true}, {1, 5, 0, Kind::Tour, 5, true},
        {1, 9, 0, Kind::Tour, 5, true}, {2, 5, 7, Kind::Sync, 0, true}, {2, 5, 6, Kind::None, 0, true},
        {0, 5, 7, Kind::None, 0, false}, {3, 5, 7, Kind::None, 0, false}, {-1, 4, 0, Kind::None, 0, false},
    };
    for (const auto &c : cases) {
        setTour(c.step, c.mainStep, c.reportStep);
        // Each round opens another window, and its build would add to those of the rounds before.
        built.clear();
        HistoryAndReportsView &shell = open(HistoryTab::History);
        SCOPED_TRACE(testing::Message() << c.step << "/" << c.mainStep << "/" << c.reportStep);
        EXPECT_EQ(model().banner().kind, c.kind);
        EXPECT_EQ(model().banner().page, c.page);
        EXPECT_EQ(shell.tourBanner()->isVisible(), c.kind == Kind::Tour);
        EXPECT_EQ(shell.syncBanner()->isVisible(), c.kind == Kind::Sync);
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(built.front().demoRows, c.demoRows);
        if (c.kind == Kind::Tour) {
            // Page 3 is the first one this window shows, so there is nothing to go back to from
            // it.
            EXPECT_EQ(shell.tourBanner()->prevButton()->isVisible(), c.page > 3);
        }
    }

    // Page 5's lines, with the proxy kinds in their colours; the demo opening shows demo rows anyway.
    setTour(1, 7, 0);
    open(HistoryTab::History);
    const QStringList page5 = lines(view->tourBanner());
    ASSERT_EQ(page5.size(), 2);
    EXPECT_TRUE(page5.at(0).startsWith(QStringLiteral("some entries have extra icons: those are ")));
    EXPECT_EQ(page5.at(1), QStringLiteral("you can also drag the icon straight into your editing program."));
    // "← prev" above page 5 lowers the step by one only.
    view->tourBanner()->prevButton()->click();
    EXPECT_EQ(settings().onboardingMainStep(), 6);
    // 7 - 1 = 6 still lies above the last page, so the banner keeps showing page 5.
    EXPECT_EQ(model().banner().page, 5);
    setTour(0, 0, 0);
    built.clear();
    open(HistoryTab::History, QString(), true);
    EXPECT_TRUE(built.front().demoRows);
}

// The banners are built when first shown: one the tour reaches while the window is open shows its
// page above the tabs, and one it leaves hides.
TEST_F(HistoryAndReportsTest, ABannerTheTourReachesWhileOpenShowsAboveTheTabs)
{
    setTour(1, 2, 0);
    HistoryAndReportsView &shell = open(HistoryTab::History);
    // Searches all banner frames rather than asking for the two known ones, so a frame too many
    // would be noticed as well.
    const auto shownBanners = [&shell] {
        QList<TourBannerFrame *> shown;
        for (TourBannerFrame *frame : shell.findChildren<TourBannerFrame *>())
            if (frame->isVisible())
                shown.append(frame);
        return shown;
    };
    const auto aboveTheTabs = [&shell](QWidget *banner) {
        // The button can sit inside nested widgets, so its top is mapped to the shell before it is
        // compared with the banner's lower edge.
        return banner->geometry().bottom() < shell.tabButton(HistoryTab::History)->mapTo(&shell, QPoint(0, 0)).y();
    };
    EXPECT_TRUE(shownBanners().isEmpty());

    setTour(1, 5, 0);
    QList<TourBannerFrame *> shown = shownBanners();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front(), shell.tourBanner());
    EXPECT_EQ(lines(shown.front()).size(), 2);
    // A banner that has just appeared gets its place only when the layout runs, which takes a turn
    // of the event loop.
    EXPECT_TRUE(waitFor([&] { return aboveTheTabs(shown.front()); }));

    setTour(2, 5, 7);
    shown = shownBanners();
    // Exactly one frame means that the tour banner went away as the sync banner came.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front(), shell.syncBanner());
    EXPECT_EQ(lines(shown.front()).size(), 2);
    EXPECT_TRUE(waitFor([&] { return aboveTheTabs(shown.front()); }));
}

TEST_F(HistoryAndReportsTest, NextOnPageFiveStartsTheReportTourOrStaysWhenTheDemoCannotBeWritten)
{
    // The report step starts at 4, so the 0 found after the press shows that it was reset and not
    // merely left alone.
    setTour(1, 5, 4);
    HistoryAndReportsView &shell = open(HistoryTab::History);
    // The demo timeline cannot be written: the keys move on, the history tab stays.
    shell.tourBanner()->nextButton()->click();
    EXPECT_EQ(settings().onboardingReportStep(), 0);
    EXPECT_EQ(settings().onboardingStep(), 2);
    EXPECT_EQ(model().selectedTab(), HistoryTab::History);
    EXPECT_FALSE(shell.tourBanner()->isVisible());
    // At step 2 the sync banner needs report step 7, and the step is now 0.
    EXPECT_FALSE(shell.syncBanner()->isVisible());
    ASSERT_EQ(built.size(), 1u); // still the demo rows of step 2: nothing rebuilt

    setTour(1, 5, 4);
    timelineAnswer = QUrl::fromLocalFile(homePath(QStringLiteral("demo.fcpxml")));
    built.clear();
    open(HistoryTab::History).tourBanner()->nextButton()->click();
    EXPECT_EQ(model().selectedTab(), HistoryTab::SourceReport);
    // The history tab from the opening, then the report tab from the press.
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built.back().tab, HistoryTab::SourceReport);
    EXPECT_EQ(built.back().timeline, homePath(QStringLiteral("demo.fcpxml")));
    EXPECT_TRUE(built.back().fromDemo);
    EXPECT_TRUE(view->tabButton(HistoryTab::SourceReport)->isChecked());

    // Pages 3 and 4 step on within the window.
    setTour(1, 3, 0);
    open(HistoryTab::History).tourBanner()->nextButton()->click();
    EXPECT_EQ(settings().onboardingMainStep(), 4);
    EXPECT_EQ(lines(view->tourBanner()).size(), 1);
    EXPECT_TRUE(view->tourBanner()->prevButton()->isVisible());
}

// "Take the Tour" while the window shows a report of the user's own: the report tab is already
// selected, and the last page's "next" must still rebuild it over the demo timeline.
TEST_F(HistoryAndReportsTest, NextOnPageFiveRebuildsAReportTabAlreadyOnScreen)
{
    setTour(1, 5, 4);
    timelineAnswer = QUrl::fromLocalFile(homePath(QStringLiteral("demo.fcpxml")));
    HistoryAndReportsView &shell = open(HistoryTab::SourceReport, homePath(QStringLiteral("mine.fcpxml")));
    // The build for the user's own timeline. The press must add a second one although the selected
    // tab stays the same.
    ASSERT_EQ(built.size(), 1u);
    shell.tourBanner()->nextButton()->click();
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built.back().tab, HistoryTab::SourceReport);
    EXPECT_EQ(built.back().timeline, homePath(QStringLiteral("demo.fcpxml")));
    EXPECT_TRUE(built.back().fromDemo);
    EXPECT_TRUE(shell.tabButton(HistoryTab::SourceReport)->isChecked());
}

TEST_F(HistoryAndReportsTest, SkipTourTakesTheDemoRowsOutOfTheLog)
{
    // One real row and one demo row in the library's log.
    const QString demoId = DemoProject::videoIds().first();
    writeFile(library().log().csvPath(),
              "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
              "2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n"
              "2024-03-01 09:00,demo,Demo,Demo,https://example.com/d,20240101,"
                  + demoId.toUtf8() + ",demo.mp4,,\n");
    setTour(1, 4, 3);
    HistoryAndReportsView &shell = open(HistoryTab::History);
    // Created after the opening, so that only signals from the press onwards are recorded.
    QSignalSpy completed(&AppBus::shared(), &AppBus::downloadComplete);
    shell.tourBanner()->skipButton()->click();
    EXPECT_EQ(settings().onboardingStep(), 3);
    EXPECT_TRUE(settings().tourSkipHintVisible());
    // Only the overall step moves to 3; the two page positions keep the values 4 and 3 they had
    // before the skip.
    EXPECT_EQ(settings().onboardingMainStep(), 4);
    EXPECT_EQ(settings().onboardingReportStep(), 3);
    // wait() reports only a signal that arrives while it runs, so the removal has to finish after
    // the click has returned. The log is read after it for the same reason.
    EXPECT_TRUE(completed.wait(kEventLimitMs));
    const QByteArray log = readFile(library().log().csvPath());
    EXPECT_TRUE(log.contains("alpha.mp4"));
    EXPECT_FALSE(log.contains("demo.mp4"));
    // The history list is built again over the log.
    ASSERT_EQ(built.size(), 2u);
    EXPECT_TRUE(built.front().demoRows);
    // The first build fell in step 1, this one after the change to step 3, which has no demo rows.
    EXPECT_FALSE(built.back().demoRows);
    EXPECT_FALSE(shell.tourBanner()->isVisible());
}

TEST_F(HistoryAndReportsTest, TheSyncBannerClosesTheWindowOrStepsBackToTheReport)
{
    setTour(2, 5, 7);
    HistoryAndReportsView &shell = open(HistoryTab::History);
    EXPECT_EQ(lines(shell.syncBanner()).size(), 2);
    shell.syncBanner()->nextButton()->click();
    EXPECT_EQ(settings().onboardingReportStep(), 8);
    EXPECT_EQ(closes, 0); // after a short pause
    ASSERT_TRUE(waitFor([&] { return closes == 1; })) << closes;

    setTour(2, 5, 7);
    open(HistoryTab::History).syncBanner()->prevButton()->click();
    EXPECT_EQ(settings().onboardingReportStep(), 6);
    // No timeline answer is set up to this point, and the tab changes all the same. The "next"
    // button of page five differs: there a failed write keeps the history tab.
    EXPECT_EQ(model().selectedTab(), HistoryTab::SourceReport);
    // 7 - 1 = 6, and at step 2 that report step has no banner here.
    EXPECT_FALSE(view->syncBanner()->isVisible());

    // Opened on the sync step without a timeline: the report goes back over the demo timeline.
    setTour(2, 5, 7);
    timelineAnswer = QUrl::fromLocalFile(homePath(QStringLiteral("demo.fcpxml")));
    built.clear();
    open(HistoryTab::History).syncBanner()->prevButton()->click();
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built.back().tab, HistoryTab::SourceReport);
    EXPECT_EQ(built.back().timeline, homePath(QStringLiteral("demo.fcpxml")));
    EXPECT_TRUE(built.back().fromDemo);
}

TEST_F(HistoryAndReportsTest, TheWindowEventsAndOnlyTheShownTabExists)
{
    setTour(0, 0, 0);
    HistoryAndReportsView &shell = open(HistoryTab::SourceReport);
    // Becomes null when the widget is deleted, so the test can follow the old tab without owning
    // it or touching freed memory.
    QPointer<QWidget> report = shell.currentTabView();
    shell.tabButton(HistoryTab::History)->click();
    QTest::qWait(0);
    EXPECT_TRUE(report.isNull() || !report->isVisible());
    // The old tab may be hidden first and deleted on a later turn of the event loop, hence the
    // wait.
    ASSERT_TRUE(waitFor([&] { return report.isNull(); }));
    // Back on a tab: built afresh.
    shell.tabButton(HistoryTab::SourceReport)->click();
    model().switchToHistoryTab();
    model().switchToHistoryTab(); // already on history: no tab change
    ASSERT_TRUE(waitFor([&] { return built.size() >= 4u; }));
    // The wait above ends as soon as the fourth build is there. Handling what is still pending
    // gives an unwanted fifth one the chance to appear before the exact count.
    deliverPending();
    ASSERT_EQ(built.size(), 4u);
    EXPECT_EQ(built.at(3).tab, HistoryTab::History);
    EXPECT_EQ(model().selectedTab(), HistoryTab::History);

    using Event = std::pair<QString, QString>;
    // The first call of switchToHistoryTab() logs two events, the switch and the tab change; the
    // second logs only the switch. With the opening and two clicks that makes 1 + 2 + 2 + 1 = 6.
    const QList<Event> expected{
        {QStringLiteral("history & reports view appeared"), QStringLiteral("source report")},
        {QStringLiteral("history/report tab changed"), QStringLiteral("history")},
        {QStringLiteral("history/report tab changed"), QStringLiteral("source report")},
        {QStringLiteral("history/report tab switched by notification"), QStringLiteral("history")},
        {QStringLiteral("history/report tab changed"), QStringLiteral("history")},
        {QStringLiteral("history/report tab switched by notification"), QStringLiteral("history")},
    };
    EXPECT_EQ(windowEvents(), expected);
}

} // namespace
