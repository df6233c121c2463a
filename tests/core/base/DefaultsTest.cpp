#include "WaitFor.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/base/Paths.h"
#include "core/records/Library.h"

#include <QDir>
#include <QMetaEnum>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <functional>

namespace {

using Key = Defaults::Key;

// The names on disk: settings files written by earlier versions hold exactly these.
struct StoredKey
{
    Key key;
    const char *argument;
    const char *name;
};

const StoredKey storedKeys[] = {
    {Key::DownloadFolderPath, "", "downloadFolderPath"},
    {Key::RecentLibraryFolders, "", "recentLibraryFolders"},
    {Key::ReconcileLibraryLocationMode, "", "reconcileLibraryLocationMode"},
    {Key::DismissedOrphanKeys, "", "dismissedOrphanKeys"},
    {Key::MetadataTaggingComplete, "", "metadataTaggingComplete"},
    {Key::NotificationShowTitle, "", "notificationShowTitle"},
    {Key::OnboardingStep, "", "onboardingStep"},
    {Key::OnboardingMainStep, "", "onboardingMainStep"},
    {Key::OnboardingReportStep, "", "onboardingReportStep"},
    {Key::OnboardingBookmarkletFlash, "", "onboardingBookmarkletFlash"},
    {Key::TourSkipHintVisible, "", "tourSkipHintVisible"},
    {Key::ProxyPreset, "2", "proxyPreset2"},
    {Key::AttributionFormat, "film", "attributionFormat.film"},
    {Key::AttributionPreviewMode, "", "attributionPreviewMode"},
    {Key::ReportsAnalyzed, "", "reportsAnalyzed"},
    {Key::AppLaunchCount, "", "appLaunchCount"},
    {Key::AutoUpdateReminderDismissedOnLaunch, "10", "autoUpdateReminderDismissedOnLaunch_10"},
    {Key::HelpOpenedFromError, "", "helpOpenedFromError"},
    {Key::HelpScrollAnchor, "", "helpScrollAnchor"},
    {Key::SettingsSelectedTab, "", "settingsSelectedTab"},
    {Key::OriginalFootageShowMoreByDefault, "", "originalFootageShowMoreByDefault"},
    {Key::ShowCleanExportInMenu, "", "showCleanExportInMenu"},
    {Key::AutoYouTubeLookupEnabled, "", "autoYouTubeLookupEnabled"},
    {Key::AutoYouTubeLookupAsked, "", "autoYouTubeLookupAsked"},
    {Key::DiagnosticsIncludeExtraDetails, "", "diagnosticsIncludeExtraDetails"},
    {Key::CachedToolVersion, "yt-dlp", "cached_yt-dlp_version"},
    {Key::DefaultLibraryMigrated, "", "defaultLibraryMigrated"},
    {Key::RootToLibraryMigrated, "", "rootToLibraryMigrated"},
    {Key::FileNamesMigrated, "", "fileNamesMigrated"},
    {Key::AutomaticallyChecksForUpdates, "", "automaticallyChecksForUpdates"},
    {Key::LastReportSaveDir, "", "lastReportSaveDir"},
};

} // namespace

class DefaultsTest : public TempHomeTest
{};

TEST_F(DefaultsTest, EveryKeyKeepsItsNameOnDisk)
{
    QSet<Key> pinned;
    for (const StoredKey &row : storedKeys) {
        EXPECT_EQ(Defaults::storedName(row.key, QString::fromLatin1(row.argument)), QString::fromUtf8(row.name));
        pinned.insert(row.key);
    }
    // A key added without a row here has no pinned name yet.
    EXPECT_EQ(pinned.size(), QMetaEnum::fromType<Key>().keyCount());
}

TEST_F(DefaultsTest, AFileWrittenByAnEarlierVersionReadsThroughTheAccessors)
{
    const QString older = homePath(QStringLiteral("older/Corvantis.conf"));
    {
        QSettings file(older, QSettings::IniFormat);
        file.setValue(QStringLiteral("notificationShowTitle"), false);
        file.setValue(QStringLiteral("onboardingReportStep"), 7);
        file.setValue(QStringLiteral("downloadFolderPath"), QStringLiteral("/media/footage"));
        file.setValue(QStringLiteral("proxyPreset3"), QStringLiteral("audio"));
        file.setValue(QStringLiteral("attributionFormat.music"), QStringLiteral("{artist}"));
        file.setValue(QStringLiteral("autoUpdateReminderDismissedOnLaunch_4"), true);
        file.setValue(QStringLiteral("cached_ffmpeg_version"), QStringLiteral("7.1"));
        file.setValue(QStringLiteral("aKeyFromALaterVersion"), QStringLiteral("left alone"));
    }
    Defaults &d = settings();
    d.useFile(older);
    EXPECT_FALSE(d.notificationShowTitle());
    EXPECT_EQ(d.onboardingReportStep(), 7);
    EXPECT_EQ(d.downloadFolderPath(), QStringLiteral("/media/footage"));
    EXPECT_EQ(d.proxyPreset(3), QStringLiteral("audio"));
    EXPECT_EQ(d.proxyPreset(1), QStringLiteral("video low"));
    EXPECT_EQ(d.attributionFormat(QStringLiteral("music")), QStringLiteral("{artist}"));
    EXPECT_TRUE(d.autoUpdateReminderDismissedOnLaunch(4));
    EXPECT_FALSE(d.autoUpdateReminderDismissedOnLaunch(5));
    EXPECT_EQ(d.cachedToolVersion(QStringLiteral("ffmpeg")), QStringLiteral("7.1"));

    // Writing keeps what this version does not know.
    d.setAppLaunchCount(3);
    d.sync();
    EXPECT_EQ(QSettings(older, QSettings::IniFormat).value(QStringLiteral("aKeyFromALaterVersion")).toString(),
              QStringLiteral("left alone"));
}

TEST_F(DefaultsTest, BuiltInValuesWhenNothingIsStored)
{
    auto &d = settings();
    EXPECT_TRUE(d.notificationShowTitle());
    EXPECT_EQ(d.reconcileLibraryLocationMode(), QStringLiteral("externalFriendly"));
    EXPECT_EQ(d.proxyPreset(1), QStringLiteral("video low"));
    EXPECT_EQ(d.proxyPreset(2), QStringLiteral("video default"));
    EXPECT_EQ(d.proxyPreset(3), QStringLiteral("video high"));
    EXPECT_EQ(d.appLaunchCount(), 0);
    EXPECT_TRUE(d.autoYouTubeLookupEnabled());
    EXPECT_FALSE(d.autoYouTubeLookupAsked());
}

TEST_F(DefaultsTest, StoredValuesOfTheWrongTypeReadAsTheFallback)
{
    struct Case
    {
        const char *what;
        Key key;
        const char *argument;
        QVariant raw;
        std::function<QVariant(const Defaults &)> read;
        QVariant expected;
    };
    const QList<Case> cases = {
        {"a word in a flag that is on by default", Key::NotificationShowTitle, "", QStringLiteral("maybe"),
         [](const Defaults &d) { return QVariant(d.notificationShowTitle()); }, true},
        {"a number in a flag", Key::HelpOpenedFromError, "", 1,
         [](const Defaults &d) { return QVariant(d.helpOpenedFromError()); }, false},
        {"a word in a family's flag", Key::AutoUpdateReminderDismissedOnLaunch, "3", QStringLiteral("yes"),
         [](const Defaults &d) { return QVariant(d.autoUpdateReminderDismissedOnLaunch(3)); }, false},
        {"a word in a counter", Key::AppLaunchCount, "", QStringLiteral("many"),
         [](const Defaults &d) { return QVariant(d.appLaunchCount()); }, qint64(0)},
        {"a fraction in a step", Key::OnboardingStep, "", QStringLiteral("1.5"),
         [](const Defaults &d) { return QVariant(d.onboardingStep()); }, qint64(0)},
        {"a written flag reads back", Key::NotificationShowTitle, "", false,
         [](const Defaults &d) { return QVariant(d.notificationShowTitle()); }, false},
        {"a flag stored as text reads back", Key::TourSkipHintVisible, "", QStringLiteral("true"),
         [](const Defaults &d) { return QVariant(d.tourSkipHintVisible()); }, true},
    };
    Defaults &d = settings();
    for (const Case &c : cases) {
        d.setStoredValue(c.key, c.raw, QString::fromLatin1(c.argument));
        d.sync();
        d.useFile(d.fileName()); // as the file gives it back, where every value is text
        EXPECT_EQ(c.read(d), c.expected) << c.what;
    }
}

TEST_F(DefaultsTest, WritesSurviveReopeningAndSignalTheirKey)
{
    auto &d = settings();
    QSignalSpy spy(&d, &Defaults::changed);
    d.setAppLaunchCount(7);
    d.setAttributionFormat(QStringLiteral("film"), QStringLiteral("{title}"));
    d.remove(Key::HelpScrollAnchor);
    ASSERT_EQ(spy.count(), 3);
    const QList<std::pair<Key, QString>> expected = {
        {Key::AppLaunchCount, QString()}, {Key::AttributionFormat, QStringLiteral("film")}, {Key::HelpScrollAnchor, QString()}};
    for (int i = 0; i < spy.count(); ++i) {
        EXPECT_EQ(spy.at(i).at(0).value<Key>(), expected[i].first) << i;
        EXPECT_EQ(spy.at(i).at(1).toString(), expected[i].second) << i;
    }

    d.sync();
    d.useFile(d.fileName());
    EXPECT_EQ(d.appLaunchCount(), 7);
    EXPECT_EQ(d.attributionFormat(QStringLiteral("film")), QStringLiteral("{title}"));
    EXPECT_TRUE(d.fileName().startsWith(homePath()));
}

TEST_F(DefaultsTest, AWriteOnAnotherThreadReachesAListenerOnItsOwn)
{
    QObject context;
    QList<Key> heard;
    Defaults &d = settings();
    QObject::connect(&d, &Defaults::changed, &context, [&](Key key) { heard << key; });
    QThread *writer = QThread::create([&d] { d.setTourSkipHintVisible(true); });
    writer->start();
    writer->wait();
    delete writer;
    EXPECT_TRUE(heard.isEmpty()); // queued to this thread, not called on the writer's
    EXPECT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, kEventLimitMs));
    EXPECT_EQ(heard, QList<Key>{Key::TourSkipHintVisible});
}

TEST_F(DefaultsTest, LibraryFolderFollowsTheSetting)
{
    EXPECT_EQ(library().folder(), homePath(QStringLiteral("Videos/Corvantis")));
    EXPECT_EQ(Paths::appDataFolder(), homePath(QStringLiteral(".local/share/Corvantis")));
    settings().setDownloadFolderPath(QStringLiteral("~/not expanded"));
    EXPECT_EQ(library().folder(), QStringLiteral("~/not expanded"));
    EXPECT_EQ(library().dataFolder(), QStringLiteral("~/not expanded/_library"));
}

TEST_F(DefaultsTest, PrivateTempFolderIsOwnerOnly)
{
    const QString folder = Paths::privateTempFolder();
    EXPECT_TRUE(QDir(folder).exists());
    const auto perms = QFile::permissions(folder);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST_F(DefaultsTest, AnAttributionTemplateTellsAbsentFromStoredEmpty)
{
    Defaults &d = settings();
    EXPECT_EQ(d.attributionFormat(QStringLiteral("film")), std::nullopt);

    d.setAttributionFormat(QStringLiteral("film"), QStringLiteral(""));
    d.setAttributionFormat(QStringLiteral("tv"), QString()); // a null text is an empty one
    d.setAttributionFormat(QStringLiteral("music"), QStringLiteral("{artist}"));
    d.sync();
    d.useFile(d.fileName()); // read back as the file gives it
    EXPECT_EQ(d.attributionFormat(QStringLiteral("film")), QString());
    EXPECT_EQ(d.attributionFormat(QStringLiteral("tv")), QString());
    EXPECT_EQ(d.attributionFormat(QStringLiteral("music")), QStringLiteral("{artist}"));
    EXPECT_EQ(d.attributionFormat(QStringLiteral("game")), std::nullopt);
}

TEST_F(DefaultsTest, AChangeReadsBackAtOnceAndAsTheFileGivesItAfterSync)
{
    struct Case
    {
        const char *what;
        std::function<void(Defaults &)> set;
        std::function<QVariant(const Defaults &)> read;
        QVariant expected;
        const char *name;
        QVariant onDisk; // as a fresh QSettings reads the file
    };
    const QList<Case> cases = {
        {"a flag", [](Defaults &d) { d.setNotificationShowTitle(false); },
         [](const Defaults &d) { return QVariant(d.notificationShowTitle()); }, false, "notificationShowTitle",
         QStringLiteral("false")},
        {"an integer", [](Defaults &d) { d.setSettingsSelectedTab(4); },
         [](const Defaults &d) { return QVariant(d.settingsSelectedTab()); }, qint64(4), "settingsSelectedTab",
         QStringLiteral("4")},
        {"a text with a comma and a quote", [](Defaults &d) { d.setDownloadFolderPath(QStringLiteral("/media/a, \"b\"")); },
         [](const Defaults &d) { return QVariant(d.downloadFolderPath()); }, QStringLiteral("/media/a, \"b\""),
         "downloadFolderPath", QStringLiteral("/media/a, \"b\"")},
        {"a family's empty text", [](Defaults &d) { d.setAttributionFormat(QStringLiteral("tv"), QString()); },
         [](const Defaults &d) { return QVariant(d.attributionFormat(QStringLiteral("tv")).value_or(QStringLiteral("absent"))); },
         QString(), "attributionFormat.tv", QString()},
    };
    Defaults &d = settings();
    for (const Case &c : cases) {
        c.set(d);
        EXPECT_EQ(c.read(d), c.expected) << c.what; // from memory, before any write
    }
    d.sync();
    const QSettings file(d.fileName(), QSettings::IniFormat);
    for (const Case &c : cases)
        EXPECT_EQ(file.value(QLatin1String(c.name)), c.onDisk) << c.what;
    d.useFile(d.fileName());
    for (const Case &c : cases)
        EXPECT_EQ(c.read(d), c.expected) << c.what << " (read again from the file)";

    // A removal: absent at once, and from the file after sync.
    d.remove(Key::NotificationShowTitle);
    EXPECT_FALSE(d.contains(Key::NotificationShowTitle));
    EXPECT_TRUE(d.notificationShowTitle());
    d.sync();
    EXPECT_FALSE(QSettings(d.fileName(), QSettings::IniFormat).contains(QStringLiteral("notificationShowTitle")));
}

TEST_F(DefaultsTest, SwitchingFilesWritesTheFirstFilesChangesFirst)
{
    Defaults &d = settings();
    const QString first = d.fileName();
    d.setAppLaunchCount(12);
    d.setHelpScrollAnchor(QStringLiteral("proxies"));
    const QString second = homePath(QStringLiteral("other/Corvantis.conf"));
    d.useFile(second); // no sync before it
    const QSettings firstFile(first, QSettings::IniFormat);
    EXPECT_EQ(firstFile.value(QStringLiteral("appLaunchCount")).toInt(), 12);
    EXPECT_EQ(firstFile.value(QStringLiteral("helpScrollAnchor")).toString(), QStringLiteral("proxies"));
    // The new file's values, not the old ones.
    EXPECT_EQ(d.appLaunchCount(), 0);
    EXPECT_FALSE(d.contains(Key::HelpScrollAnchor));
}

TEST_F(DefaultsTest, ChangesFromManyThreadsAllReachTheFile)
{
    Defaults &d = settings();
    QList<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        threads << QThread::create([t, &d] {
            for (int n = 0; n < 25; ++n)
                d.setCachedToolVersion(QStringLiteral("tool%1-%2").arg(t).arg(n), QString::number(n));
        });
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    d.sync();
    const QSettings file(d.fileName(), QSettings::IniFormat);
    for (int t = 0; t < 4; ++t) {
        for (int n = 0; n < 25; ++n) {
            const QString tool = QStringLiteral("tool%1-%2").arg(t).arg(n);
            EXPECT_EQ(d.cachedToolVersion(tool), QString::number(n)) << qPrintable(tool);
            EXPECT_EQ(file.value(Defaults::storedName(Key::CachedToolVersion, tool)).toString(), QString::number(n))
                << qPrintable(tool);
        }
    }
}
