/*
 * Runs ToolInstallFlow with both tools already in the tool folder and checks when it downloads,
 * replaces or keeps them. prepareUpdate publishes both releases and puts the old copies and cached
 * versions in place, runFlow drives the flow to its end, and the tests then compare the log, the
 * files, the pins and the cached versions. prepareUpdate leaves pin files alone, so tests that run
 * several cases in one home have to mind the pins of the case before.
 */
#include "ToolFlowFixture.h"
#include "core/base/Defaults.h"

#include <functional>

namespace {

const QString kEngine = QStringLiteral("yt-dlp");
const QString kFFmpeg = QStringLiteral("ffmpeg");

} // namespace

// ffmpeg has no cached version here, so the flow has to learn 7.1-static from the tool itself.
TEST_F(ToolFlowTest, EqualVersionsDownloadNothing)
{
    // A build suffix after "-" is not part of the compared version.
    prepareUpdate(QStringLiteral("2024.05.01"), QStringLiteral("7.1"), engineScript(QStringLiteral("2024.05.01")),
                  QStringLiteral("2024.05.01"), ffmpegScript(QStringLiteral("7.1-static")), {});
    ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);

    EXPECT_EQ(runFlow(manager),
              (QStringList{QStringLiteral("Checking yt-dlp version..."), QStringLiteral("yt-dlp version: 2024.05.01"),
                           QStringLiteral("Latest available: 2024.05.01"), QStringLiteral("You're already up to date!"),
                           QStringLiteral("Checking ffmpeg version..."), QStringLiteral("ffmpeg version: 7.1-static"),
                           QStringLiteral("ffmpeg is up to date."), QStringLiteral("All done!")}));
    // The release lookup alone settles the question; neither binary is fetched.
    EXPECT_FALSE(requested(kEnginePath));
    EXPECT_FALSE(requested(kFFmpegPath));
    // The suffix is dropped for the comparison but kept in what is cached.
    EXPECT_EQ(ToolLocator::cachedVersion(settings(), kFFmpeg), QStringLiteral("7.1-static"));
    EXPECT_EQ(manager.installPhase(), InstallPhase::Done);
}

TEST_F(ToolFlowTest, OlderEngineIsReplacedPinnedAndCached)
{
    prepareUpdate(QStringLiteral("2024.05.01"), QStringLiteral("7.1"), engineScript(QStringLiteral("2024.01.01")),
                  QStringLiteral("2024.01.01"), ffmpegScript(QStringLiteral("7.1")), QStringLiteral("7.1"));
    ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);

    const QStringList log = runFlow(manager);

    // Just the engine's five lines are compared; those for ffmpeg follow them.
    EXPECT_EQ(log.mid(0, 5),
              (QStringList{QStringLiteral("Checking yt-dlp version..."), QStringLiteral("yt-dlp version: 2024.01.01"),
                           QStringLiteral("Latest available: 2024.05.01"), QStringLiteral("Downloading update..."),
                           QStringLiteral("Updated! 2024.01.01 \u2192 2024.05.01")}));
    EXPECT_EQ(readFile(ToolLocator::managedYtdlpPath()), engineScript(QStringLiteral("2024.05.01")));
    EXPECT_TRUE(isMode0755(ToolLocator::managedYtdlpPath()));
    // A pin that still held the old copy's digest would fail here.
    EXPECT_TRUE(m_locator.verifyIntegrity(kEngine));
    EXPECT_EQ(ToolLocator::cachedVersion(settings(), kEngine), QStringLiteral("2024.05.01"));
}

// When the lookup gives no version, the flow downloads the engine and takes the version from the
// download.
TEST_F(ToolFlowTest, EngineIsComparedByDownloadWhenTheReleaseApiFails)
{
    struct Case
    {
        const char *name;
        QString downloaded;
        QStringList tail;
        QString cachedAfter;
    };
    // The order matters. The first case ends with a pin for the 2024.01.01 script, which is the
    // very copy the second case starts from. The other way round, the old engine would meet the
    // pin of 2024.06.01 and be reinstalled as damaged.
    const QList<Case> cases{
        {"same version", QStringLiteral("2024.01.01"),
         {QStringLiteral("Latest available: 2024.01.01"), QStringLiteral("You're already up to date!")},
         QStringLiteral("2024.01.01")},
        {"newer version", QStringLiteral("2024.06.01"),
         {QStringLiteral("Latest available: 2024.06.01"), QStringLiteral("Updated! 2024.01.01 \u2192 2024.06.01")},
         QStringLiteral("2024.06.01")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepareUpdate(c.downloaded, QStringLiteral("7.1"), engineScript(QStringLiteral("2024.01.01")),
                      QStringLiteral("2024.01.01"), ffmpegScript(QStringLiteral("7.1")), QStringLiteral("7.1"));
        // A release answer that is not 200 counts as unknown, even with a tag in it.
        m_server->setFile(kEngineApiPath, R"({"tag_name":"2099.01.01"})", 500);
        // Built after the API answer is spoiled, since prepareUpdate publishes a good one on each
        // pass.
        ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);

        const QStringList log = runFlow(manager);

        ASSERT_GE(log.size(), 5);
        // 2099.01.01 from the failed answer must not show up as the latest version.
        EXPECT_EQ(log.at(2), QStringLiteral("Couldn't check latest version. Downloading to compare..."));
        EXPECT_EQ(log.mid(3, 2), c.tail);
        EXPECT_EQ(readFile(ToolLocator::managedYtdlpPath()), engineScript(c.downloaded));
        // No second copy may be left beside the tool, whether the versions were equal or not.
        EXPECT_FALSE(QFile::exists(ToolLocator::binDir() + QStringLiteral("/yt-dlp-new")));
        EXPECT_EQ(ToolLocator::cachedVersion(settings(), kEngine), c.cachedAfter);
        EXPECT_TRUE(m_locator.verifyIntegrity(kEngine));
    }
}

// Each case spoils one tool's release and leaves the other good, so a single run shows both that
// the broken one is kept and that its failure does not hold up the other.
TEST_F(ToolFlowTest, FailedUpdatesKeepTheWorkingTools)
{
    const QByteArray oldEngine = engineScript(QStringLiteral("2024.01.01"));
    const QByteArray oldFFmpeg = ffmpegScript(QStringLiteral("6.0"));
    struct Case
    {
        const char *name;
        std::function<void()> breakRelease;
        QString logged;
    };
    const QList<Case> cases{
        {"media processor checksum differs",
         [this] { m_server->setFile(kFFmpegSumPath, FileDigest::sha256Hex(QByteArray("else")).toUtf8()); },
         QStringLiteral("Couldn't check for ffmpeg updates: ffmpeg checksum mismatch -- download may be corrupted")},
        {"checksum in upper case",
         [this] {
             // This is the right digest in the wrong letter case. It is reported as a mismatch,
             // because the published text is compared exactly.
             m_server->setFile(kFFmpegSumPath,
                               FileDigest::sha256Hex(ffmpegScript(QStringLiteral("7.1"))).toUpper().toUtf8());
         },
         QStringLiteral("Couldn't check for ffmpeg updates: ffmpeg checksum mismatch -- download may be corrupted")},
        {"checksum asset missing",
         [this] { setFFmpegRelease(QStringLiteral("v7.1"), {QStringLiteral("ffmpeg")}); },
         QStringLiteral("Couldn't check for ffmpeg updates: Could not find ffmpeg assets in release")},
        {"empty checksum",
         [this] { m_server->setFile(kFFmpegSumPath, " \n"); },
         QStringLiteral("Couldn't check for ffmpeg updates: Could not read ffmpeg checksum")},
        {"engine checksum differs",
         [this] {
             // The entry is well formed and names the right asset, so the case reaches the
             // comparison instead of failing to read a checksum.
             m_server->setFile(kEngineSumsPath, FileDigest::sha256Hex(QByteArray("else")).toUtf8() + "  yt-dlp_linux\n");
         },
         QStringLiteral("Couldn't check for yt-dlp updates: yt-dlp checksum mismatch -- download may be corrupted")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepareUpdate(QStringLiteral("2024.05.01"), QStringLiteral("7.1"), oldEngine, QStringLiteral("2024.01.01"),
                      oldFFmpeg, QStringLiteral("6.0"));
        // The pass before updated one of the tools and pinned the new copy. Against that pin the
        // old copy put back here would look damaged and be reinstalled, and the case would no
        // longer test an update.
        QFile::remove(ToolLocator::pinPath(kEngine));
        QFile::remove(ToolLocator::pinPath(kFFmpeg));
        // Runs after prepareUpdate, which publishes complete releases and would repair the damage.
        c.breakRelease();
        ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);

        const QStringList log = runFlow(manager);

        EXPECT_TRUE(log.contains(c.logged)) << log.join(QLatin1Char('|')).toStdString();
        // Unlike a failed first install of the engine, a failed update does not end the flow
        // early.
        EXPECT_EQ(log.last(), QStringLiteral("All done!"));
        // The expected message names the tool that failed, so it also tells which of the two must
        // stay as it was.
        const bool engineBroken = c.logged.contains(kEngine);
        // The comparison runs both ways: the broken tool must still be the old copy, and the other
        // must not be. With a bad ffmpeg checksum, for example, the engine moves to 2024.05.01
        // while ffmpeg stays at 6.0.
        EXPECT_EQ(readFile(ToolLocator::managedYtdlpPath()) == oldEngine, engineBroken);
        EXPECT_EQ(readFile(ToolLocator::managedFFmpegPath()) == oldFFmpeg, !engineBroken);
        // The cached version has to stay with the file that was kept; a newer one would make the
        // next run believe the update had been made.
        EXPECT_EQ(ToolLocator::cachedVersion(settings(), engineBroken ? kEngine : kFFmpeg),
                  engineBroken ? QStringLiteral("2024.01.01") : QStringLiteral("6.0"));
        // Kept or replaced, both tools must still be able to run.
        EXPECT_TRUE(ToolLocator::isExecutableFile(ToolLocator::managedYtdlpPath()));
        EXPECT_TRUE(ToolLocator::isExecutableFile(ToolLocator::managedFFmpegPath()));
    }
}

TEST_F(ToolFlowTest, NewerMediaProcessorIsInstalledOverTheOldOne)
{
    // The engine is current, so ffmpeg alone has work to do. Its 6.0-static is compared as 6.0
    // against 7.1.
    prepareUpdate(QStringLiteral("2024.05.01"), QStringLiteral("7.1"), engineScript(QStringLiteral("2024.05.01")),
                  QStringLiteral("2024.05.01"), ffmpegScript(QStringLiteral("6.0-static")), QStringLiteral("6.0-static"));
    ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);

    const QStringList log = runFlow(manager);

    // Skips the four lines of the up-to-date engine: checking, its version, the latest one and the
    // verdict. The old version is shown with its suffix, although the comparison leaves that out.
    EXPECT_EQ(log.mid(4),
              (QStringList{QStringLiteral("Checking ffmpeg version..."), QStringLiteral("ffmpeg version: 6.0-static"),
                           QStringLiteral("Newer ffmpeg available: 7.1. Downloading..."),
                           QStringLiteral("Fetching ffmpeg release info..."), QStringLiteral("Downloading ffmpeg..."),
                           QStringLiteral("ffmpeg updated! 6.0-static \u2192 7.1"), QStringLiteral("All done!")}));
    EXPECT_EQ(readFile(ToolLocator::managedFFmpegPath()), ffmpegScript(QStringLiteral("7.1")));
    EXPECT_TRUE(m_locator.verifyIntegrity(kFFmpeg));
    EXPECT_EQ(ToolLocator::cachedVersion(settings(), kFFmpeg), QStringLiteral("7.1"));
}

// After the damaged-tools alert: copies that fail their pins are fetched again although their
// cached versions equal the published ones, and the new copies pass.
TEST_F(ToolFlowTest, CopiesThatFailTheirPinsAreReinstalledWhateverTheirVersions)
{
    prepareUpdate(QStringLiteral("2024.05.01"), QStringLiteral("7.1"), engineScript(QStringLiteral("2024.05.01")),
                  QStringLiteral("2024.05.01"), ffmpegScript(QStringLiteral("7.1")), QStringLiteral("7.1"));
    // These two checks write the pins, as prepareUpdate makes none. They have to come before the
    // files are changed, or the damaged copies would be pinned as good.
    ASSERT_TRUE(m_locator.verifyIntegrity(kEngine));
    ASSERT_TRUE(m_locator.verifyIntegrity(kFFmpeg));
    // The added line comes after the version line, so the changed script still prints the
    // published version first, and nothing but its digest gives it away.
    writeFile(ToolLocator::managedYtdlpPath(), engineScript(QStringLiteral("2024.05.01")) + "echo tampered\n");
    writeFile(ToolLocator::managedFFmpegPath(), ffmpegScript(QStringLiteral("7.1")) + "echo tampered\n");
    ASSERT_FALSE(m_locator.verifyIntegrity(kEngine));
    ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);

    const QStringList log = runFlow(manager);

    EXPECT_EQ(log.first(), QStringLiteral("yt-dlp failed its integrity check -- reinstalling..."));
    // The log says "installed!" and not "Updated!": a damaged copy takes the install route, which
    // does not compare versions.
    EXPECT_TRUE(log.contains(QStringLiteral("yt-dlp installed!"))) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("ffmpeg failed its integrity check -- reinstalling...")));
    EXPECT_TRUE(log.contains(QStringLiteral("ffmpeg installed!")));
    EXPECT_FALSE(log.contains(QStringLiteral("You're already up to date!")));
    EXPECT_EQ(readFile(ToolLocator::managedYtdlpPath()), engineScript(QStringLiteral("2024.05.01")));
    EXPECT_EQ(readFile(ToolLocator::managedFFmpegPath()), ffmpegScript(QStringLiteral("7.1")));
    // The pins must now fit the fresh copies, so the next run will not reinstall them again.
    EXPECT_TRUE(m_locator.verifyIntegrity(kEngine));
    EXPECT_TRUE(m_locator.verifyIntegrity(kFFmpeg));
}
