/*
 * Tests the rows and cards of the main window: the update reminder, the guided tour's banner,
 * welcome card and skip hint, and the drop zone, along with the tail of the update log. The
 * onboarding keys in the settings are the shared state: a test writes them, the tour and its
 * widgets follow, and clicks write them back for the test to read. Most tests change the keys
 * while the widgets are alive, so they also check that a widget follows a change and not just its
 * starting state.
 */
#include "WaitFor.h"

#include "core/records/Library.h"
#include "core/base/Defaults.h"
#include "ui/main/banners/BannerStack.h"
#include "core/tools/UpdaterController.h"
#include "ui/main/banners/UpdateReminderBanner.h"
#include "ui/main/drops/AdoptDropZone.h"
#include "ui/main/drops/AdoptFilePicker.h"
#include "ui/main/rules/GuidedTour.h"
#include "ui/main/rules/UpdateReminder.h"
#include "ui/main/tour/SkipHint.h"
#include "ui/main/tour/TourBanner.h"
#include "ui/main/tour/WelcomeCard.h"
#include "ui/widgets/UpdateLogSection.h"

#include "TempHome.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Lets the tour run without a main window: the draft is kept and can be read back, while requests
// to open the editor or the history window do nothing.
struct NoWindow : TourWindow
{
    OriginalSourceDraft draft;
    OriginalSourceDraft originalSourceDraft() const override { return draft; }
    void setOriginalSourceDraft(const OriginalSourceDraft &d) override { draft = d; }
    void setOriginalSourceEditorOpen(bool) override {}
    void openHistoryWindow() override {}
};

class MainBannersTest : public TempHomeTest
{
protected:
    // Step 0 is the unanswered welcome, 1 and 2 are the tour under way, and 3 is its end. The keys
    // are written one after another, so widgets may pass through mixed states; check them only
    // after the call.
    void setKeys(qint64 step, qint64 main, qint64 report)
    {
        settings().setOnboardingStep(step);
        settings().setOnboardingMainStep(main);
        settings().setOnboardingReportStep(report);
    }

    // A fixture member, so it outlives the tours in the test bodies that are given its address.
    NoWindow window;
};

} // namespace

TEST(UpdateLogSectionTest, ShowsTheLastFourLinesOldestFirst)
{
    const QStringList seven{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                            QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
    EXPECT_TRUE(UpdateLogSection::tail({}).isEmpty());
    EXPECT_EQ(UpdateLogSection::tail(seven.mid(0, 2)), seven.mid(0, 2));
    // Seven lines lose the first three, leaving 4, 5, 6 and 7; a shorter list comes back whole.
    EXPECT_EQ(UpdateLogSection::tail(seven), seven.mid(3));
}

TEST_F(MainBannersTest, TheReminderRowHidesOnAnyOfItsButtons)
{
    for (int button = 0; button < 3; ++button) {
        // The rounds use launch counts 5, 10 and 15, and the row has to be up at each of them
        // before its button is pressed.
        settings().setAppLaunchCount(5 * (button + 1));
        UpdaterController controller(QStringLiteral("https://127.0.0.1/feed"), QStringLiteral("key"), settings());
        // "turn on" of the last round turned the updater's own checks on.
        controller.setAutomaticallyChecksForUpdates(false);
        UpdateReminder reminder(settings(), &controller, nullptr);
        GuidedTour tour(settings(), library(), &window);
        // Step 3 means the tour is over, which keeps its row out of the stack.
        setKeys(3, 0, 0);
        BannerStack stack(&reminder, &tour);
        stack.show();
        // Without this, a row that never showed would pass the check after the click.
        ASSERT_TRUE(stack.reminderBanner()->isVisible());
        EXPECT_FALSE(stack.tourBanner()->isVisible());
        UpdateReminderBanner *row = stack.reminderBanner();
        QPushButton *buttons[] = {row->checkNowButton(), row->turnOnButton(), row->dismissButton()};
        QTest::mouseClick(buttons[button], Qt::LeftButton);
        EXPECT_FALSE(stack.reminderBanner()->isVisible()) << button;
    }
}

TEST_F(MainBannersTest, TheTourRowShowsTheStopsOfThisWindowUnderTheReminder)
{
    // At this count the reminder shows too, which the comparison of positions further down needs.
    settings().setAppLaunchCount(10);
    UpdaterController controller(QStringLiteral("https://127.0.0.1/feed"), QStringLiteral("key"), settings());
    UpdateReminder reminder(settings(), &controller, nullptr);
    GuidedTour tour(settings(), library(), &window);
    BannerStack stack(&reminder, &tour);
    stack.show();
    TourBanner *banner = stack.tourBanner();

    // The row shows for main steps 0 to 3 and for the listed report steps up to 10; report step 11
    // hides it. Only the very first page, 1/0/0, has no way back. All cases run on one living
    // stack, so each is also a change from the one before.
    const struct
    {
        qint64 step, main, report;
        bool shown;
        bool prev;
    } cases[] = {
        {0, 0, 0, false, false}, {1, 0, 0, true, false}, {1, 1, 0, true, true},  {1, 2, 0, true, true},
        {1, 3, 0, true, true},   {2, 0, 5, true, true},   {2, 0, 8, true, true}, {2, 0, 9, true, true},
        {2, 0, 10, true, true},  {2, 0, 11, false, false}, {3, 0, 0, false, false},
    };
    for (const auto &c : cases) {
        setKeys(c.step, c.main, c.report);
        EXPECT_EQ(banner->isVisible(), c.shown) << c.step << "/" << c.main << "/" << c.report;
        // A child of a hidden widget is never visible, so the button would tell nothing in the
        // hidden cases.
        if (c.shown) {
            EXPECT_EQ(banner->prevButton()->isVisible(), c.prev) << c.step << "/" << c.main << "/" << c.report;
        }
    }
    EXPECT_TRUE(stack.reminderBanner()->isVisible());
    EXPECT_LT(stack.reminderBanner()->y(), banner->y());

    setKeys(1, 0, 0);
    QTest::mouseClick(banner->nextButton(), Qt::LeftButton);
    EXPECT_EQ(settings().onboardingMainStep(), 1);
    EXPECT_TRUE(banner->textLabel()->text().contains(QStringLiteral("**“video”**")));
}

// The history & reports window carries no stop of its own: once the main window hands the tour
// over, it must still offer the way on and the way out, also after a restart.
TEST_F(MainBannersTest, AfterTheTourLeavesThisWindowItCanStillGoOnOrEnd)
{
    UpdateReminder reminder(settings(), nullptr, nullptr);
    setKeys(1, 0, 0);
    {
        // The inner scope destroys this tour and its stack, so the second pair below has only the
        // settings to resume from.
        GuidedTour tour(settings(), library(), &window);
        BannerStack stack(&reminder, &tour);
        stack.show();
        for (int press = 0; press < 3; ++press)
            QTest::mouseClick(stack.tourBanner()->nextButton(), Qt::LeftButton);
        // Three presses from the first page lead out of this window's own stops to the history
        // stop; the fourth leads on to the report stop.
        ASSERT_EQ(tour.position().stop, TourStop::History);
        EXPECT_TRUE(stack.tourBanner()->isVisible());
        EXPECT_TRUE(stack.tourBanner()->nextButton()->isVisible());
        EXPECT_TRUE(stack.tourBanner()->skipButton()->isVisible());
        QTest::mouseClick(stack.tourBanner()->nextButton(), Qt::LeftButton);
        EXPECT_EQ(tour.position().stop, TourStop::Report);
    }
    // Quit and start again in the middle of the tour.
    GuidedTour tour(settings(), library(), &window);
    BannerStack stack(&reminder, &tour);
    stack.show();
    EXPECT_TRUE(stack.tourBanner()->isVisible());
    // Drops are refused as long as the tour runs, and taken again once it is skipped or finished.
    EXPECT_FALSE(tour.acceptsDrops());
    QTest::mouseClick(stack.tourBanner()->skipButton(), Qt::LeftButton);
    EXPECT_EQ(settings().onboardingStep(), 3);
    EXPECT_FALSE(stack.tourBanner()->isVisible());
    EXPECT_TRUE(tour.acceptsDrops());

    // The settings stop's next finishes the tour as the settings window would.
    setKeys(2, 0, 10);
    // Switched on so that finishing has something to clear. The hint is switched off for the
    // opposite reason: finishing, unlike skipping midway, must not raise it.
    settings().setOnboardingBookmarkletFlash(true);
    settings().setTourSkipHintVisible(false);
    QTest::mouseClick(stack.tourBanner()->nextButton(), Qt::LeftButton);
    EXPECT_EQ(settings().onboardingStep(), 3);
    EXPECT_FALSE(settings().onboardingBookmarkletFlash());
    EXPECT_FALSE(settings().tourSkipHintVisible());
    EXPECT_TRUE(tour.acceptsDrops());
}

TEST_F(MainBannersTest, TheWelcomeCardCoversTheWindowUntilAnswered)
{
    setKeys(0, 0, 0);
    QWidget content;
    content.resize(480, 640);
    GuidedTour tour(settings(), library(), &window);
    auto *card = new WelcomeCard(&tour, &content);
    content.show();
    EXPECT_TRUE(card->isVisible());
    // No layout is involved: the card has to take its parent's whole area by itself.
    EXPECT_EQ(card->geometry(), content.rect());

    QTest::mouseClick(card->takeTourButton(), Qt::LeftButton);
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(settings().onboardingStep(), 1);

    // Back at step 0 the same card object has to return, since answering only hides it.
    setKeys(0, 0, 0);
    EXPECT_TRUE(card->isVisible());
    QTest::mouseClick(card->skipButton(), Qt::LeftButton);
    EXPECT_EQ(settings().onboardingStep(), 3);
    // Skipping from the card, before any stop was seen, leaves no hint behind.
    EXPECT_FALSE(settings().tourSkipHintVisible());
}

TEST_F(MainBannersTest, TheSkipHintSlidesInAndLeavesByItself)
{
    QWidget content;
    content.resize(480, 640);
    GuidedTour tour(settings(), library(), &window);
    // Long enough that a loaded machine finishes the 250 ms slide before the hint leaves.
    tour.setSkipHintDelayForTesting(1500);
    auto *hint = new SkipHint(&tour, &content);
    content.show();
    EXPECT_FALSE(hint->isVisible());
    // Past the first page of the main window, so the skip happens midway and brings up the hint.
    setKeys(1, 1, 0);
    tour.skipTour();
    EXPECT_TRUE(hint->isVisible());
    // A presence of 1.0 means the slide is done. The 1500 ms delay leaves about 1250 ms after the
    // 250 ms slide for the polling to see it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint->presence() == 1.0; }, kEventLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hint->isVisible(); }, kEventLimitMs));
    EXPECT_FALSE(settings().tourSkipHintVisible());
}

TEST_F(MainBannersTest, TheDropZoneBreathesOnTheFirstAdoptionPageAndOpensThePicker)
{
    GuidedTour tour(settings(), library(), &window);
    AdoptDropZone zone(&tour);
    zone.resize(432, 70);
    zone.show();
    EXPECT_FALSE(zone.isPulseOn());
    // Report step 8 is the first adoption page, the one where the zone pulses; the next page stops
    // it.
    setKeys(2, 0, 8);
    EXPECT_TRUE(zone.isGlowing());
    EXPECT_TRUE(zone.isPulseOn());
    tour.next(); // page 1
    EXPECT_FALSE(zone.isPulseOn());

    QSignalSpy chosen(&zone, &AdoptDropZone::fileChosen);
    // The answer has to be set before the click, which takes it in place of a user's choice and
    // emits the signal before returning.
    AdoptFilePicker::setNextAnswerForTesting(QStringLiteral("/media/take.aiff"));
    QTest::mouseClick(&zone, Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("/media/take.aiff"));
    // No answer stands for a cancelled picker: nothing is emitted and the count stays at 1.
    AdoptFilePicker::setNextAnswerForTesting(std::nullopt);
    QTest::mouseClick(&zone, Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 1);
}
