#include "TempHome.h"

#include "base/Defaults.h"
#include "base/Paths.h"
#include "records/Library.h"

#include <QDir>
#include <QSignalSpy>

class DefaultsTest : public TempHomeTest
{};

TEST_F(DefaultsTest, BuiltInValuesWhenNothingIsStored)
{
    auto &d = Defaults::shared();
    EXPECT_TRUE(d.notificationShowTitle());
    EXPECT_EQ(d.reconcileLibraryLocationMode(), "externalFriendly");
    EXPECT_EQ(d.proxyPreset(1), "video low");
    EXPECT_EQ(d.proxyPreset(2), "video default");
    EXPECT_EQ(d.proxyPreset(3), "video high");
    EXPECT_EQ(d.appLaunchCount(), 0);
    EXPECT_TRUE(d.autoYouTubeLookupEnabled());
    EXPECT_FALSE(d.autoYouTubeLookupAsked());
}

TEST_F(DefaultsTest, ValuesThatAreNotFlagsOrNumbersReadAsTheFallback)
{
    auto &d = Defaults::shared();
    d.setText(QStringLiteral("notificationShowTitle"), QStringLiteral("maybe"));
    EXPECT_TRUE(d.notificationShowTitle());
    d.setNotificationShowTitle(false);
    EXPECT_FALSE(d.notificationShowTitle());
    d.setText(QStringLiteral("appLaunchCount"), QStringLiteral("many"));
    EXPECT_EQ(d.appLaunchCount(), 0);
}

TEST_F(DefaultsTest, WritesSurviveReopeningAndSignalTheirKey)
{
    auto &d = Defaults::shared();
    QSignalSpy spy(&d, &Defaults::changed);
    d.setAppLaunchCount(7);
    d.setAttributionFormat(QStringLiteral("film"), QStringLiteral("{title}"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), "appLaunchCount");
    EXPECT_EQ(spy.at(1).at(0).toString(), "attributionFormat.film");

    d.sync();
    d.useFile(d.fileName());
    EXPECT_EQ(d.appLaunchCount(), 7);
    EXPECT_EQ(d.attributionFormat(QStringLiteral("film")), "{title}");
    EXPECT_TRUE(d.fileName().startsWith(homePath()));
}

TEST_F(DefaultsTest, LibraryFolderFollowsTheSetting)
{
    EXPECT_EQ(Library::current().folder(), homePath(QStringLiteral("Videos/Corvantis")));
    EXPECT_EQ(Paths::appDataFolder(), homePath(QStringLiteral(".local/share/Corvantis")));
    Defaults::shared().setDownloadFolderPath(QStringLiteral("~/not expanded"));
    EXPECT_EQ(Library::current().folder(), "~/not expanded");
    EXPECT_EQ(Library::current().dataFolder(), "~/not expanded/_library");
}

TEST_F(DefaultsTest, PrivateTempFolderIsOwnerOnly)
{
    const QString folder = Paths::privateTempFolder();
    EXPECT_TRUE(QDir(folder).exists());
    const auto perms = QFile::permissions(folder);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}
