/*
 * Checks when the reminder to turn on automatic update checks appears. A table covers the bare
 * decision, then model tests build reminders on shared settings and a controller, so what one
 * reminder stores is seen by the next one built.
 */
#include "core/base/Defaults.h"
#include "core/tools/UpdaterController.h"
#include "ui/main/rules/UpdateReminder.h"

#include "TempHome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(UpdateReminderTest, ShowsOnEveryFifthLaunchUnlessDismissedOrCheckingByItself)
{
    const struct
    {
        qint64 launch;
        bool dismissed;
        // Three states: checks on, checks off, or no updater at all when empty.
        std::optional<bool> autoChecks;
        bool shown;
    } cases[] = {
        {0, false, false, false}, {1, false, false, false}, {4, false, false, false},
        {-5, false, false, false}, {5, false, false, true},  {6, false, false, false},
        {10, false, false, true},  {15, false, false, true}, {10, true, false, false},
        {5, false, true, false},   {10, true, true, false},
        // Without an updater updates come through the system: never a reminder.
        {5, false, std::nullopt, false}, {10, false, std::nullopt, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateReminder::shouldShow(c.launch, c.dismissed, c.autoChecks), c.shown)
            << c.launch << " dismissed " << c.dismissed << " auto " << c.autoChecks.value_or(-1);
}

class UpdateReminderModelTest : public TempHomeTest
{
};

TEST_F(UpdateReminderModelTest, DismissingHidesItForThisLaunchOnly)
{
    // The launch count is set before the reminder is built; 10 is a launch on which it is due.
    settings().setAppLaunchCount(10);
    UpdaterController controller(QStringLiteral("https://127.0.0.1/feed"), QStringLiteral("key"), settings());
    UpdateReminder reminder(settings(), &controller, nullptr);
    ASSERT_TRUE(reminder.isVisible());
    QSignalSpy hidden(&reminder, &UpdateReminder::visibleChanged);
    reminder.dismiss();
    EXPECT_FALSE(reminder.isVisible());
    EXPECT_EQ(hidden.count(), 1);
    // The dismissal is stored with launch number 10, so a new reminder in the same launch stays
    // hidden while launch 15 shows it again.
    EXPECT_TRUE(settings().autoUpdateReminderDismissedOnLaunch(10));
    EXPECT_FALSE(UpdateReminder(settings(), &controller, nullptr).isVisible()); // the window opened again

    settings().setAppLaunchCount(15);
    EXPECT_TRUE(UpdateReminder(settings(), &controller, nullptr).isVisible());
}

TEST_F(UpdateReminderModelTest, TurnOnSetsAutomaticChecksWhenAnUpdaterExists)
{
    settings().setAppLaunchCount(5);
    UpdaterController controller(QStringLiteral("https://127.0.0.1/feed"), QStringLiteral("key"), settings());
    UpdateReminder reminder(settings(), &controller, nullptr);
    ASSERT_TRUE(reminder.isVisible());
    reminder.turnOn();
    EXPECT_TRUE(controller.automaticallyChecksForUpdates());
    EXPECT_FALSE(reminder.isVisible());
    // Launch 5 is still due and nothing was dismissed; the automatic checks now switched on are
    // what keep a new reminder hidden.
    EXPECT_FALSE(UpdateReminder(settings(), &controller, nullptr).isVisible());

}
