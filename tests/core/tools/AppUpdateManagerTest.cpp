/*
 * Checks when the update settings count as filled in, and how the manager acts in a build that has
 * none. The first test needs just the static check; the second works on the shared instance,
 * looking at its resting state before it asks for updates and reads the alerts.
 */
#include "core/tools/AppUpdateManager.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(AppUpdateManager, SettingsAreUsableOnlyWhenFilledIn)
{
    // Blanks around a value are ignored, so the second row passes, but blanks alone count as
    // empty. Placeholder text left in either field fails too.
    const struct
    {
        const char *feed;
        const char *key;
        bool usable;
    } cases[] = {
        {"https://updates.example/feed.xml", "bXlrZXk=", true},
        {" https://updates.example/feed.xml\n", "\tbXlrZXk= ", true},
        {"", "bXlrZXk=", false},
        {"https://updates.example/feed.xml", "", false},
        {"  \n", " \t", false},
        {"https://YOUR_USERNAME.example/feed.xml", "bXlrZXk=", false},
        {"https://updates.example/feed.xml", "YOUR_PUBLIC_KEY", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppUpdateManager::hasRequiredConfig(QString::fromLatin1(c.feed), QString::fromLatin1(c.key)), c.usable)
            << c.feed << " / " << c.key;
}

TEST(AppUpdateManager, UnconfiguredBuildAsksForTheConfigurationAlert)
{
    AppUpdateManager &manager = AppUpdateManager::shared();
    EXPECT_EQ(manager.updaterController(), nullptr);
    EXPECT_EQ(manager.statusMessage(), AppUpdateManager::notConfiguredNotice());
    EXPECT_FALSE(manager.automaticallyChecksForUpdates());
    // Without an updater, turning the setting on leaves it off.
    manager.setAutomaticallyChecksForUpdates(true);
    EXPECT_FALSE(manager.automaticallyChecksForUpdates());

    // Made before the first request, as a spy records just the signals emitted after it.
    QSignalSpy alerts(&manager, &AppUpdateManager::configurationAlertRequested);
    manager.checkForUpdates();
    manager.checkForUpdates();

    // Each request raises its own alert. This is an ASSERT because at(0) on an empty list would be
    // out of range.
    ASSERT_EQ(alerts.count(), 2);
    const auto alert = alerts.at(0).at(0).value<UpdateConfigurationAlert>();
    // Users are told where updates come from, never a publisher's setup steps.
    EXPECT_EQ(alert.title, QStringLiteral("updates come from the system"));
    EXPECT_EQ(alert.text, AppUpdateManager::notConfiguredNotice());
    for (const char *publisherWords : {"publish", "feed", "public key", "setup"})
        EXPECT_FALSE(alert.text.contains(QLatin1String(publisherWords))) << publisherWords;
    EXPECT_EQ(alert.buttonTitle, QStringLiteral("ok"));
    EXPECT_EQ(manager.statusMessage(), AppUpdateManager::notConfiguredNotice());
}
