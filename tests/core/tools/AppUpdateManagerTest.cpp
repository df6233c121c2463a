#include "core/tools/AppUpdateManager.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(AppUpdateManager, SettingsAreUsableOnlyWhenFilledIn)
{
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
    manager.setAutomaticallyChecksForUpdates(true);
    EXPECT_FALSE(manager.automaticallyChecksForUpdates());

    QSignalSpy alerts(&manager, &AppUpdateManager::configurationAlertRequested);
    manager.checkForUpdates();
    manager.checkForUpdates();

    ASSERT_EQ(alerts.count(), 2);
    const auto alert = alerts.at(0).at(0).value<UpdateConfigurationAlert>();
    EXPECT_EQ(alert.title, QStringLiteral("app updates not ready"));
    EXPECT_TRUE(alert.text.startsWith(AppUpdateManager::notConfiguredNotice() + QStringLiteral("\n\n1. ")));
    EXPECT_TRUE(alert.text.contains(QStringLiteral("\n2. ")));
    EXPECT_EQ(alert.buttonTitle, QStringLiteral("ok"));
    EXPECT_EQ(manager.statusMessage(), AppUpdateManager::notConfiguredNotice());
}
