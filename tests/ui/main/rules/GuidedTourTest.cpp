/*
 * Checks the guided tour, whose place is kept as three numbers in the settings. A table first pins
 * how those numbers map to a stop; the other tests press the tour's buttons and look at the
 * settings, a fake main window and the signals sent. The adoption stop has pages of its own that
 * live in the tour and not in the settings, so tests reach them by pressing next. The tour also
 * watches the settings, so a change written from outside moves it and undoes what the adoption
 * pages did to the window.
 */
#include "WaitFor.h"

#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/support/DemoProject.h"
#include "ui/main/rules/GuidedTour.h"

#include "TempHome.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Stands in for the main window and keeps what the tour asks of it. The tour both reads and writes
// draft, so a test can edit it between two presses as a user would.
struct FakeWindow : TourWindow
{
    OriginalSourceDraft draft;
    std::optional<bool> editorOpen; // none until the tour opens or closes it
    int historyOpened = 0;

    OriginalSourceDraft originalSourceDraft() const override { return draft; }
    void setOriginalSourceDraft(const OriginalSourceDraft &d) override { draft = d; }
    void setOriginalSourceEditorOpen(bool open) override { editorOpen = open; }
    void openHistoryWindow() override { ++historyOpened; }
};

// The tour's place as it is stored. Step selects the stage: 0 is the card, 1 the main window and
// history, 2 the report and the stops after it, and any other value tested means done. Main counts
// only in stage 1 and report only in stage 2; elsewhere they may hold leftovers, as in 0/5/9,
// which is still the card.
struct Keys
{
    qint64 step = 0;
    qint64 main = 0;
    qint64 report = 0;
};

// The tour sees each write as it happens, so it passes through the mixtures in between. Going from
// 3/0/0 to 2/0/8 it is at the report stop for a moment, before the last write brings it to the
// adoption stop.
void setKeys(Defaults &d, const Keys &keys)
{
    d.setOnboardingStep(keys.step);
    d.setOnboardingMainStep(keys.main);
    d.setOnboardingReportStep(keys.report);
}

Keys keys(const Defaults &d)
{
    return {d.onboardingStep(), d.onboardingMainStep(), d.onboardingReportStep()};
}

} // namespace

TEST(TourStateTest, TheKeysNameOneStopOrNothing)
{
    // The last value of a position says whether there is a way back. Values outside a range are
    // not all treated alike: main above 3 still means History and main below 0 the last main text,
    // while report above 10 or below 0 ends the tour. Report 0 and 7 are both the report stop, 8
    // to 10 have one stop each, and an adoption page of 6 is held at 2.
    const struct
    {
        qint64 step, main, report;
        int page;
        TourPosition position;
    } cases[] = {
        {0, 0, 0, 0, {TourStop::Card, 0, false}},
        {0, 5, 9, 2, {TourStop::Card, 0, false}},
        {1, 0, 0, 0, {TourStop::Main, 0, false}},
        {1, 1, 0, 0, {TourStop::Main, 1, true}},
        {1, 2, 0, 0, {TourStop::Main, 2, true}},
        {1, -1, 0, 0, {TourStop::Main, 2, false}}, // below 0: the last main text, no way back
        {1, 3, 0, 0, {TourStop::History, 0, true}},
        {1, 40, 0, 0, {TourStop::History, 0, true}},
        {2, 0, 0, 0, {TourStop::Report, 0, true}},
        {2, 0, 7, 0, {TourStop::Report, 0, true}},
        {2, 0, 8, 0, {TourStop::Adopt, 0, true}},
        {2, 0, 8, 1, {TourStop::Adopt, 1, true}},
        {2, 0, 8, 2, {TourStop::Adopt, 2, true}},
        {2, 0, 8, 6, {TourStop::Adopt, 2, true}},
        {2, 0, 9, 0, {TourStop::Labels, 0, true}},
        {2, 0, 10, 0, {TourStop::Settings, 0, true}},
        {2, 0, 11, 0, {TourStop::Done, 0, false}},
        {2, 0, -1, 0, {TourStop::Done, 0, false}},
        {3, 0, 0, 0, {TourStop::Done, 0, false}},
        {5, 0, 0, 0, {TourStop::Done, 0, false}},
        {-1, 0, 0, 0, {TourStop::Done, 0, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tourPosition(c.step, c.main, c.report, c.page), c.position)
            << c.step << "/" << c.main << "/" << c.report << " page " << c.page;
}

class GuidedTourTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        tour = std::make_unique<GuidedTour>(settings(), library(), &window);
    }
    void TearDown() override
    {
        // The tour holds references to the settings and the library, so it must go before the base
        // class takes the temporary home down.
        tour.reset();
        TempHomeTest::TearDown();
    }

    // Puts the tour on the adoption stop's page, through its own buttons.
    void goToAdoptPage(int page)
    {
        // Page may be 0 to 2, since next on page 2 leaves for the labels. The tour must not be on
        // a later page already, because the presses count from where it stands; the check below
        // catches that.
        setKeys(settings(), {2, 0, 8});
        for (int i = 0; i < page; ++i)
            tour->next();
        ASSERT_EQ(tour->position(), (TourPosition{TourStop::Adopt, page, true}));
        // Forgets the calls made on the way here, so that a test sees only what its own press
        // causes. The draft is kept, as the pages build on it.
        window.editorOpen.reset();
        window.historyOpened = 0;
    }

    // Declared before the tour, which holds its address, so it is destroyed after it.
    FakeWindow window;
    std::unique_ptr<GuidedTour> tour;
};

TEST_F(GuidedTourTest, EveryButtonOfTheMainWindowMovesTheTourAsItsTableSays)
{
    enum class Press { TakeTour, SkipCard, Next, Prev, Skip };
    const OriginalSourceDraft cleared;
    const struct
    {
        const char *name;
        Keys from;
        // Used only when the starting keys are at the adoption stop; in the other rows it is 0 and
        // has no effect.
        int page;
        Press press;
        // All three keys are compared, so a row also pins what a press leaves alone. Taking the
        // tour from 0/4/4 gives 1/0/4: main restarts and report is kept. Finishing from 2/3/10
        // gives 3/0/0, while skipping from 2/0/10 keeps the 10. Stepping back from history at
        // 1/5/0 lands on main 2, not 4, because 5 counts as the history stop.
        Keys to;
        int toPage;
        bool hint;              // the skip hint is raised
        int historyOpened;
        // None means the press must not touch the editor at all, which is a different result from
        // false, where the tour closes it.
        std::optional<bool> editorOpen;
        // An empty QString expects a cleared title, while {} skips the check.
        std::optional<QString> draftTitle; // checked when given
        int downloadCompletes;  // reloads posted (the demo clean-up posts one)
        int settingsOpened;
    } rows[] = {
        {"card: take the tour", {0, 4, 4}, 0, Press::TakeTour, {1, 0, 4}, 0, false, 0, {}, {}, 1, 0},
        {"card: skip", {0, 0, 0}, 0, Press::SkipCard, {3, 0, 0}, 0, false, 0, {}, {}, 0, 0},
        {"main 0: next", {1, 0, 0}, 0, Press::Next, {1, 1, 0}, 0, false, 0, {}, {}, 0, 0},
        {"main 1: next", {1, 1, 0}, 0, Press::Next, {1, 2, 0}, 0, false, 0, {}, {}, 0, 0},
        {"main 2: next", {1, 2, 0}, 0, Press::Next, {1, 3, 0}, 0, false, 1, {}, {}, 0, 0},
        {"main below 0: next", {1, -4, 0}, 0, Press::Next, {1, 0, 0}, 0, false, 0, {}, {}, 0, 0},
        {"main 1: prev", {1, 1, 0}, 0, Press::Prev, {1, 0, 0}, 0, false, 0, {}, {}, 0, 0},
        {"main 2: prev", {1, 2, 0}, 0, Press::Prev, {1, 1, 0}, 0, false, 0, {}, {}, 0, 0},
        {"main 0: no prev", {1, 0, 0}, 0, Press::Prev, {1, 0, 0}, 0, false, 0, {}, {}, 0, 0},
        {"main 1: skip tour", {1, 1, 0}, 0, Press::Skip, {3, 1, 0}, 0, true, 0, {}, {}, 1, 0},
        {"adopt 0: next", {2, 0, 8}, 0, Press::Next, {2, 0, 8}, 1, false, 0, true, QStringLiteral("LA Marathon Finish"), 0, 0},
        {"adopt 1: next", {2, 0, 8}, 1, Press::Next, {2, 0, 8}, 2, false, 0, {}, QStringLiteral("Star Wars"), 0, 0},
        {"adopt 2: next", {2, 0, 8}, 2, Press::Next, {2, 0, 9}, 0, false, 0, false, QString(), 0, 0},
        {"adopt 0: prev", {2, 0, 8}, 0, Press::Prev, {2, 0, 7}, 0, false, 1, false, {}, 0, 0},
        {"adopt 1: prev", {2, 0, 8}, 1, Press::Prev, {2, 0, 8}, 0, false, 0, false, QStringLiteral("LA Marathon Finish"), 0, 0},
        {"adopt 2: prev", {2, 0, 8}, 2, Press::Prev, {2, 0, 8}, 1, false, 0, {}, QStringLiteral("Star Wars"), 0, 0},
        {"adopt 1: skip tour", {2, 0, 8}, 1, Press::Skip, {3, 0, 8}, 0, true, 0, false, QString(), 1, 0},
        {"labels: next", {2, 0, 9}, 0, Press::Next, {2, 0, 10}, 0, false, 0, {}, {}, 0, 1},
        {"labels: prev", {2, 0, 9}, 0, Press::Prev, {2, 0, 8}, 0, false, 0, {}, {}, 0, 0},
        {"labels: skip tour", {2, 0, 9}, 0, Press::Skip, {3, 0, 9}, 0, true, 0, {}, {}, 1, 0},
        // The other windows' stops: the main window always offers the way on, back and out.
        {"history: next", {1, 3, 0}, 0, Press::Next, {2, 3, 0}, 0, false, 0, {}, {}, 0, 0},
        {"history: prev", {1, 5, 0}, 0, Press::Prev, {1, 2, 0}, 0, false, 0, {}, {}, 0, 0},
        {"history: skip tour", {1, 3, 0}, 0, Press::Skip, {3, 3, 0}, 0, true, 0, {}, {}, 1, 0},
        {"report: next", {2, 3, 4}, 0, Press::Next, {2, 3, 8}, 0, false, 0, {}, {}, 0, 0},
        {"report: prev", {2, 0, 4}, 0, Press::Prev, {1, 3, 4}, 0, false, 0, {}, {}, 0, 0},
        {"report: skip tour", {2, 0, 4}, 0, Press::Skip, {3, 0, 4}, 0, true, 0, {}, {}, 1, 0},
        {"settings: next finishes", {2, 3, 10}, 0, Press::Next, {3, 0, 0}, 0, false, 0, {}, {}, 1, 0},
        {"settings: prev", {2, 0, 10}, 0, Press::Prev, {2, 0, 9}, 0, false, 0, {}, {}, 0, 0},
        {"settings: skip tour", {2, 0, 10}, 0, Press::Skip, {3, 0, 10}, 0, true, 0, {}, {}, 1, 0},
        {"out of range: nothing", {2, 0, 11}, 0, Press::Next, {2, 0, 11}, 0, false, 0, {}, {}, 0, 0},
        {"done: the card is gone", {3, 0, 0}, 0, Press::TakeTour, {3, 0, 0}, 0, false, 0, {}, {}, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The hint is kept in the settings, so one raised by an earlier skip row would still be up
        // here.
        settings().setTourSkipHintVisible(false);
        setKeys(settings(), {3, 0, 0}); // leaves whatever the last row left, adoption page included
        setKeys(settings(), row.from);
        if (row.from.report == 8 && row.from.step == 2)
            goToAdoptPage(row.page);
        // Writing the keys can itself wind back an adoption stop left by the last row, and that
        // closes the editor. The record is cleared here so that it covers the press alone.
        window.editorOpen.reset();
        window.historyOpened = 0;
        // Both spies start after the keys are set, so signals sent during the preparation are not
        // counted.
        QSignalSpy reloads(&AppBus::shared(), &AppBus::downloadComplete);
        QSignalSpy settingsWindow(tour.get(), &GuidedTour::settingsWindowRequested);

        switch (row.press) {
        case Press::TakeTour: tour->takeTour(); break;
        case Press::SkipCard: tour->skipCard(); break;
        case Press::Next: tour->next(); break;
        case Press::Prev: tour->previous(); break;
        case Press::Skip: tour->skipTour(); break;
        }

        const Keys now = keys(settings());
        EXPECT_EQ(now.step, row.to.step);
        EXPECT_EQ(now.main, row.to.main);
        EXPECT_EQ(now.report, row.to.report);
        // Outside the adoption stop the page is expected back at 0, so a later visit begins at the
        // first page.
        EXPECT_EQ(tour->adoptPage(), row.toPage);
        EXPECT_EQ(settings().tourSkipHintVisible(), row.hint);
        EXPECT_EQ(window.historyOpened, row.historyOpened);
        EXPECT_EQ(window.editorOpen, row.editorOpen);
        if (row.draftTitle) {
            EXPECT_EQ(window.draft.title, *row.draftTitle);
        }
        EXPECT_EQ(reloads.count(), row.downloadCompletes);
        EXPECT_EQ(settingsWindow.count(), row.settingsOpened);
    }
}

TEST_F(GuidedTourTest, TheAdoptionPagesBuildAndUndoTheDemoDraft)
{
    goToAdoptPage(0);
    EXPECT_TRUE(tour->adoptDropGlow());
    EXPECT_TRUE(tour->downloadAreaVisible());

    tour->next();
    // Page 1 fills in the whole stock example; the glow and the download area belong to page 0 and
    // go away.
    EXPECT_EQ(window.draft, tourStockDemoDraft());
    EXPECT_EQ(window.draft.year, QStringLiteral("2024"));
    EXPECT_FALSE(tour->adoptDropGlow());
    EXPECT_FALSE(tour->downloadAreaVisible());

    // The following page must change the draft in place. If it wrote a complete example instead,
    // this text would be lost.
    window.draft.notes = QStringLiteral("typed by the user");
    tour->next();
    EXPECT_EQ(window.draft.category, SourceCategory::FilmTV);
    EXPECT_EQ(window.draft.title, QStringLiteral("Star Wars"));
    EXPECT_EQ(window.draft.provider, QStringLiteral("Getty Images"));
    EXPECT_EQ(window.draft.notes, QStringLiteral("typed by the user"));

    // Going back restores the category only; the title set by page 2 stays.
    tour->previous();
    EXPECT_EQ(window.draft.category, SourceCategory::Stock);
    EXPECT_EQ(window.draft.title, QStringLiteral("Star Wars"));

    // The first press returns to page 2 and the second leaves for the labels. Leaving clears the
    // entire draft, the typed notes included.
    tour->next();
    tour->next();
    EXPECT_EQ(window.draft, OriginalSourceDraft());
    EXPECT_EQ(window.editorOpen, false);
    EXPECT_EQ(tour->position().stop, TourStop::Labels);
    EXPECT_TRUE(tour->downloadAreaVisible());
}

TEST_F(GuidedTourTest, LeavingTheAdoptionStopFromElsewhereWindsItBack)
{
    goToAdoptPage(1);
    settings().setOnboardingReportStep(3); // another window moved the tour
    EXPECT_EQ(window.editorOpen, false);
    EXPECT_EQ(window.draft, OriginalSourceDraft());
    // No button was pressed: the changed key alone closed the editor, emptied the draft and reset
    // the page.
    EXPECT_EQ(tour->adoptPage(), 0);

    goToAdoptPage(2);
    // Closing the window undoes the demo but leaves the keys, so the tour is still at the adoption
    // stop, on page 0.
    tour->windowClosed();
    EXPECT_EQ(window.editorOpen, false);
    EXPECT_EQ(window.draft, OriginalSourceDraft());
    EXPECT_EQ(tour->position(), (TourPosition{TourStop::Adopt, 0, true}));
}

TEST_F(GuidedTourTest, DropsWaitWhileAStopIsOnScreen)
{
    // Drops are accepted at the card and when the tour is done, and refused at every other stop
    // listed. 2/0/12 is accepted because a report value that high counts as done, and 7/0/0
    // because of its step.
    const struct
    {
        Keys keys;
        bool accepted;
    } cases[] = {
        {{0, 0, 0}, true},  {{1, 0, 0}, false}, {{1, 5, 0}, false}, {{2, 0, 3}, false}, {{2, 0, 8}, false},
        {{2, 0, 10}, false}, {{3, 0, 0}, true}, {{7, 0, 0}, true},  {{2, 0, 12}, true},
    };
    for (const auto &c : cases) {
        setKeys(settings(), c.keys);
        EXPECT_EQ(tour->acceptsDrops(), c.accepted) << c.keys.step << "/" << c.keys.main << "/" << c.keys.report;
    }
}

TEST_F(GuidedTourTest, TheSkipHintHidesItselfAfterItsDelay)
{
    tour->setSkipHintDelayForTesting(30);
    // Attached before the skip, so that it records the hint being raised as well as hidden.
    QSignalSpy hint(tour.get(), &GuidedTour::skipHintVisibleChanged);
    // The tour's demo rows leave the library log with the skip; the user's own rows stay.
    const QString demoId = DemoProject::videoIds().first();
    library().log().log(
        {.handle = QStringLiteral("@demo"),
         .displayName = QStringLiteral("Demo"),
         .title = QStringLiteral("demo clip"),
         .url = QStringLiteral("https://v.example/demo"),
         .uploadDate = QStringLiteral("20240101"),
         .videoId = demoId,
         .filename = QStringLiteral("demo.mp4")});
    library().log().log(
        {.handle = QStringLiteral("@me"),
         .displayName = QStringLiteral("Me"),
         .title = QStringLiteral("my clip"),
         .url = QStringLiteral("https://v.example/mine"),
         .uploadDate = QStringLiteral("20240101"),
         .videoId = QStringLiteral("mine1"),
         .filename = QStringLiteral("mine.mp4")});
    setKeys(settings(), {1, 1, 0});
    tour->skipTour();
    // Reads the file itself with no wait after the skip, so the demo row must be gone from disk by
    // the time skipTour returns.
    QFile log(library().log().csvPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray rows = log.readAll();
    EXPECT_FALSE(rows.contains(demoId.toUtf8()));
    EXPECT_TRUE(rows.contains("mine1"));
    EXPECT_TRUE(tour->skipHintVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tour->skipHintVisible(); }, kEventLimitMs));
    // Stops here on any other count, since the lines below index both entries: raised first, then
    // hidden.
    ASSERT_EQ(hint.count(), 2);
    EXPECT_EQ(hint.at(0).at(0).toBool(), true);
    EXPECT_EQ(hint.at(1).at(0).toBool(), false);
}
