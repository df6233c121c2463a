/*
 * Runs ToolInstallFlow against the fixture's local HTTPS server and temporary home, then checks
 * the log, the phase, the files on disk and the paths the server was asked for. A test first
 * publishes releases or breaks something about them, then builds a flow over the fixture's
 * locator, settings and library folder, and runs it, mostly through runFlow, which turns the event
 * loop until the future finishes and hands back the log. The later tests cover several callers of
 * one flow, two flows at once and the trust of the shared download session. Endpoints and that
 * session are shared by the whole process, so a test that changes them leans on the fixture's
 * TearDown to reset them.
 */
#include "ToolFlowFixture.h"
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>

#include <functional>

namespace {

// Accepts exactly 64 lowercase hex digits. Upper case has to fail here, because the pin check
// compares text exactly.
bool isDigestText(const QByteArray &text)
{
    return QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

// The home starts with no tools, so both take the install route rather than the update route.
TEST_F(ToolFlowTest, FirstInstallInstallsPinsAndNarratesBothTools)
{
    publishEngine(QStringLiteral("2024.05.01"));
    publishFFmpeg(QStringLiteral("7.1"));
    ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);
    // The spy has to exist before runFlow starts the flow, or the first phase change would go
    // unrecorded.
    QSignalSpy phases(&manager, &ToolInstallFlow::installPhaseChanged);

    EXPECT_EQ(runFlow(manager),
              (QStringList{QStringLiteral("installing yt-dlp..."), QStringLiteral("yt-dlp installed!"),
                           QStringLiteral("Installing ffmpeg..."), QStringLiteral("Fetching ffmpeg release info..."),
                           QStringLiteral("Downloading ffmpeg..."), QStringLiteral("ffmpeg installed!"),
                           QStringLiteral("All done!")}));
    // An ASSERT, because the lines below index the recorded signals. The three changes are one for
    // each tool and one for the end.
    ASSERT_EQ(phases.count(), 3);
    EXPECT_EQ(phases.at(0).at(0).value<InstallPhase>(), InstallPhase::Ytdlp);
    EXPECT_EQ(phases.at(1).at(0).value<InstallPhase>(), InstallPhase::FFmpeg);
    EXPECT_EQ(phases.at(2).at(0).value<InstallPhase>(), InstallPhase::Done);
    EXPECT_EQ(manager.installStatus(), QStringLiteral("All done!"));

    // The pin file is read before verifyIntegrity is called. That call pins a tool that has no pin
    // yet, so the other order would pass even if the flow had written none.
    for (const QString &tool : {QStringLiteral("yt-dlp"), QStringLiteral("ffmpeg")}) {
        const QString path = ToolLocator::binDir() + QLatin1Char('/') + tool;
        EXPECT_TRUE(isMode0755(path)) << tool.toStdString();
        EXPECT_TRUE(isDigestText(readFile(ToolLocator::pinPath(tool)))) << tool.toStdString();
        EXPECT_TRUE(m_locator.verifyIntegrity(tool)) << tool.toStdString();
    }
    EXPECT_EQ(ToolLocator::cachedVersion(settings(), QStringLiteral("yt-dlp")), QStringLiteral("2024.05.01"));
    // The release tag is "v7.1", but the cached version carries no "v".
    EXPECT_EQ(ToolLocator::cachedVersion(settings(), QStringLiteral("ffmpeg")), QStringLiteral("7.1"));
    EXPECT_TRUE(m_locator.binariesInstalled());
    EXPECT_TRUE(QDir(m_libraryFolder()).exists());

    // Every line is a diagnostics event carrying the phase it was written in.
    QStringList phasesOfLines;
    // The list of recent events is shared by the process and may hold events of other kinds or
    // from earlier tests, so it is filtered by category and just its tail is compared.
    for (const DiagnosticsEventMemory &event : DiagnosticsManager::shared().recentEvents()) {
        if (event.persisted.category == DiagnosticsCategory::Binary)
            phasesOfLines << event.persisted.message + QLatin1Char('@') + event.persisted.details.value(QStringLiteral("phase"));
    }
    // "All done!" still carries the ffmpeg phase: the line is logged before the phase moves on to
    // Done.
    EXPECT_EQ(phasesOfLines.mid(phasesOfLines.size() - 3),
              (QStringList{QStringLiteral("Downloading ffmpeg...@ffmpeg"), QStringLiteral("ffmpeg installed!@ffmpeg"),
                           QStringLiteral("All done!@ffmpeg")}));
}

namespace {

// An address on 127.0.0.1 where nothing listens, so every connection is refused.
QUrl refusingAddress()
{
    // Listening without naming a port lets the system pick a free one, which is then given up
    // again.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // Read before close(), since a server that is not listening reports port 0.
    const quint16 closedPort = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(closedPort));
}

} // namespace

// With no engine in place, a failed engine download ends the flow at once. Compare the next test,
// where an installed engine lets the flow go on to ffmpeg.
TEST_F(ToolFlowTest, ConnectionRefusedShowsTheOfflinePhaseAndStops)
{
    // Replaces the addresses SetUp chose. Both endpoints refuse, so neither the release lookup nor
    // a download can succeed.
    pointEndpointsAt(refusingAddress());
    ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);

    const QStringList log = runFlow(manager);

    // Two lines in all: ffmpeg is not even attempted after the engine fails.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.at(0), QStringLiteral("installing yt-dlp..."));
    // Just the prefix is fixed; what follows it is the text of the network error.
    EXPECT_TRUE(log.at(1).startsWith(QStringLiteral("Couldn't install yt-dlp: "))) << log.at(1).toStdString();
    // Offline is for a connection that could not be made. A refused redirect, tested further down,
    // leaves the phase at Ytdlp instead.
    EXPECT_EQ(manager.installPhase(), InstallPhase::Offline);
    EXPECT_FALSE(QFile::exists(ToolLocator::managedYtdlpPath()));
    EXPECT_FALSE(QFile::exists(ToolLocator::managedFFmpegPath()));
}

TEST_F(ToolFlowTest, OfflineMediaProcessorInstallStillEndsTheFlowOffline)
{
    // The engine is present and ffmpeg is not, so one run goes through the update route for the
    // first and the install route for the second.
    installManaged(QStringLiteral("yt-dlp"), engineScript(QStringLiteral("2024.01.01")), QStringLiteral("2024.01.01"));
    pointEndpointsAt(refusingAddress());
    ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);

    const QStringList log = runFlow(manager);

    // Nine lines: two for the installed engine's version, one for the failed lookup, one for the
    // failed download to compare, two that start the ffmpeg install, then its failure, the manual
    // hint and "All done!".
    ASSERT_EQ(log.size(), 9) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(log.at(2), QStringLiteral("Couldn't check latest version. Downloading to compare..."));
    EXPECT_TRUE(log.at(3).startsWith(QStringLiteral("Couldn't check for yt-dlp updates: ")));
    EXPECT_EQ(log.mid(4, 2), (QStringList{QStringLiteral("Installing ffmpeg..."), QStringLiteral("Fetching ffmpeg release info...")}));
    EXPECT_TRUE(log.at(6).startsWith(QStringLiteral("Couldn't install ffmpeg automatically: ")));
    EXPECT_EQ(log.mid(7), (QStringList{QStringLiteral("Alternatively, run: sudo apt install ffmpeg"), QStringLiteral("All done!")}));
    // The log ends with "All done!" as in a good run, yet the phase stays Offline, so the phase is
    // what tells the two apart.
    EXPECT_EQ(manager.installPhase(), InstallPhase::Offline);
    // The engine that was there before the failed update is byte for byte the same.
    EXPECT_EQ(readFile(ToolLocator::managedYtdlpPath()), engineScript(QStringLiteral("2024.01.01")));
}

TEST_F(ToolFlowTest, EngineDownloadIsFollowedOnlyThroughAllowedRedirects)
{
    const QByteArray binary = engineScript(QStringLiteral("2024.05.01"));
    publishEngine(QStringLiteral("2024.05.01"));
    publishFFmpeg(QStringLiteral("7.1"));
    // The mirror serves the very bytes the checksum list names, so the redirect is the one thing
    // that can make a case fail.
    m_server->setFile(QStringLiteral("/mirror/yt-dlp_linux"), binary);

    struct Case
    {
        const char *name;
        QString location;
        bool installed;
    };
    const QList<Case> cases{
        {"same https host", m_server->url(QStringLiteral("/mirror/yt-dlp_linux")).toString(), true},
        {"host off the allowlist", QStringLiteral("https://localhost:%1/mirror/yt-dlp_linux").arg(m_server->port()),
         false},
        {"plain http on an allowed host", QStringLiteral("http://127.0.0.1:%1/mirror/yt-dlp_linux").arg(m_server->port()),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the engine makes each pass a first install again. Without this, the copy from
        // the first case would send the later ones down the update route and change their logs.
        QFile::remove(ToolLocator::managedYtdlpPath());
        // Only the engine's own path is redirected; the checksum list is still served directly.
        m_server->setRedirect(kEnginePath, c.location);
        ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);

        const QStringList log = runFlow(manager);

        // Guards the at(1) lookups below, which would be out of range in a shorter log.
        ASSERT_GE(log.size(), 2);
        EXPECT_EQ(QFile::exists(ToolLocator::managedYtdlpPath()), c.installed);
        if (c.installed) {
            EXPECT_EQ(log.at(1), QStringLiteral("yt-dlp installed!"));
            EXPECT_EQ(readFile(ToolLocator::managedYtdlpPath()), binary);
        } else {
            // A refused redirect ends a first install just as a refused connection does, before
            // ffmpeg is looked at.
            EXPECT_EQ(log.size(), 2);
            EXPECT_TRUE(log.at(1).startsWith(QStringLiteral("Couldn't install yt-dlp: Refused a redirect to ")))
                << log.at(1).toStdString();
            EXPECT_EQ(manager.installPhase(), InstallPhase::Ytdlp);
        }
    }
}

// Four ways for verification to fail, each ending with the same two-line log and no file on disk.
TEST_F(ToolFlowTest, EngineDownloadThatDoesNotVerifyIsNeverWritten)
{
    publishFFmpeg(QStringLiteral("7.1"));
    struct Case
    {
        const char *name;
        // Each function publishes a whole good release and then spoils one part of it, so damage
        // done by an earlier case does not reach the next.
        std::function<void()> publish;
        QString message;
    };
    const QList<Case> cases{
        {"checksum differs",
         [this] {
             // The publishing comes first because it writes the checksum list too and would undo
             // the line below.
             publishEngine(QStringLiteral("2024.05.01"));
             m_server->setFile(kEngineSumsPath, FileDigest::sha256Hex(QByteArray("else")).toUtf8() + "  yt-dlp_linux\n");
         },
         QStringLiteral("yt-dlp checksum mismatch -- download may be corrupted")},
        {"no checksum list",
         [this] {
             publishEngine(QStringLiteral("2024.05.01"));
             m_server->remove(kEngineSumsPath);
         },
         QStringLiteral("Could not read yt-dlp checksum")},
        {"checksum list without the asset",
         [this] {
             publishEngine(QStringLiteral("2024.05.01"));
             // The list names "yt-dlp" but not "yt-dlp_linux", so an entry whose name is merely
             // the start of the asset's name must not be taken for it.
             m_server->setFile(kEngineSumsPath, FileDigest::sha256Hex(QByteArray("x")).toUtf8() + "  yt-dlp\n");
         },
         QStringLiteral("Could not read yt-dlp checksum")},
        {"binary answers 404",
         [this] {
             publishEngine(QStringLiteral("2024.05.01"));
             // The body is the right binary and matches the checksum; the status alone has to stop
             // it.
             m_server->setFile(kEnginePath, engineScript(QStringLiteral("2024.05.01")), 404);
         },
         QStringLiteral("Could not download yt-dlp (HTTP 404)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.publish();
        ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);

        const QStringList log = runFlow(manager);

        // Comparing the whole log also shows that the flow stopped before ffmpeg, although a good
        // ffmpeg release is published.
        EXPECT_EQ(log, (QStringList{QStringLiteral("installing yt-dlp..."),
                                    QStringLiteral("Couldn't install yt-dlp: ") + c.message}));
        EXPECT_FALSE(QFile::exists(ToolLocator::managedYtdlpPath()));
        // A pin left without its tool would be compared with whatever is installed there later.
        EXPECT_FALSE(QFile::exists(ToolLocator::pinPath(QStringLiteral("yt-dlp"))));
    }
}

TEST_F(ToolFlowTest, SystemFFmpegIsUsedAndNothingIsFetchedForIt)
{
    publishEngine(QStringLiteral("2024.05.01"));
    publishFFmpeg(QStringLiteral("7.1"));
    // The locator looks for system tools below the fixture's sysroot, so this path plays the part
    // of /usr/bin/ffmpeg.
    const QString system = homePath(QStringLiteral("sysroot/usr/bin/ffmpeg"));
    writeFile(system, ffmpegScript(QStringLiteral("5.1.2")));
    // A tool counts as usable only with its run bit, which the test adds to whatever permissions
    // the file got.
    QFile::setPermissions(system, QFile::permissions(system) | QFileDevice::ExeOwner);
    ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);

    const QStringList log = runFlow(manager);

    EXPECT_TRUE(log.contains(QStringLiteral("ffmpeg detected at ") + system));
    // Not even the release information is asked for, though the published 7.1 is newer than the
    // system's 5.1.2.
    EXPECT_FALSE(requested(kFFmpegApiPath));
    EXPECT_FALSE(QFile::exists(ToolLocator::managedFFmpegPath()));
    // Nothing cached this version beforehand; 5.1.2 is what the system script itself prints.
    EXPECT_EQ(ToolLocator::cachedVersion(settings(), QStringLiteral("ffmpeg")), QStringLiteral("5.1.2"));
    EXPECT_EQ(manager.installPhase(), InstallPhase::Done);
}

TEST_F(ToolFlowTest, LibraryFolderThatIsASymlinkStopsTheFlowFirst)
{
    // A good release is on offer, so the empty request list below comes from the refusal and not
    // from having nothing to fetch.
    publishEngine(QStringLiteral("2024.05.01"));
    const QString target = homePath(QStringLiteral("elsewhere"));
    QDir().mkpath(target);
    const QString link = homePath(QStringLiteral("library-link"));
    ASSERT_TRUE(QFile::link(target, link));
    // Set before the flow runs, since the flow gets the folder by calling m_libraryFolder.
    settings().setDownloadFolderPath(link);
    ToolInstallFlow manager(m_locator, settings(), m_libraryFolder);

    EXPECT_EQ(runFlow(manager), QStringList{QStringLiteral("Output directory is a symlink -- refusing to use it.")});
    EXPECT_TRUE(m_server->requests().isEmpty());
    // Still Idle: the folder is checked before the flow enters its first phase.
    EXPECT_EQ(manager.installPhase(), InstallPhase::Idle);
}

// A second call while the flow runs waits for the same end, and the first caller still hears of
// it: Qt keeps one continuation per future, and the running flow's shared future had room for one.
TEST_F(ToolFlowTest, EveryCallerHearsWhenTheFlowEnds)
{
    // With releases to fetch, the flow needs the event loop to finish, so it is still running when
    // the second call is made.
    publishEngine(QStringLiteral("2024.05.01"));
    publishFFmpeg(QStringLiteral("7.1"));
    ToolInstallFlow flow(m_locator, settings(), m_libraryFolder);
    QObject context;
    // One counter for each caller. The lambda's reference binds to the array element and not to
    // the loop variable, so it stays valid after the loop.
    int told[2] = {0, 0};
    for (int &one : told)
        flow.installOrUpdate().then(&context, [&one] { ++one; });
    EXPECT_TRUE(flow.isInstalling());
    // Each counter must be exactly 1: a caller told twice fails as surely as one not told.
    ASSERT_TRUE(waitFor([&told] { return told[0] == 1 && told[1] == 1; })) << told[0] << told[1];
    EXPECT_EQ(flow.updateLog().last(), QStringLiteral("All done!"));
}

TEST_F(ToolFlowTest, OnlyOneFlowRunsAtATime)
{
    publishEngine(QStringLiteral("2024.05.01"));
    publishFFmpeg(QStringLiteral("7.1"));
    // Two separate objects over the same locator and settings, so the limit holds across flows and
    // not just within one.
    ToolInstallFlow first(m_locator, settings(), m_libraryFolder);
    ToolInstallFlow second(m_locator, settings(), m_libraryFolder);

    QFuture<void> running = first.installOrUpdate();
    // The refused flow still finishes its future and has a result to show, which runFlow checks,
    // so its caller is not left waiting.
    EXPECT_EQ(runFlow(second),
              QStringList{QStringLiteral("Another tool install or update is running -- try again when it has finished.")});
    // runFlow has turned the event loop meanwhile, but a refusal needs no network and ends long
    // before the first flow's downloads.
    EXPECT_TRUE(first.isInstalling());
    EXPECT_TRUE(QTest::qWaitFor([&] { return running.isFinished(); }, kEventLimitMs));
    EXPECT_EQ(first.updateLog().last(), QStringLiteral("All done!"));
    // Being refused does not use up the object: once the first flow has ended, the same one runs
    // through to the end.
    EXPECT_EQ(runFlow(second).last(), QStringLiteral("All done!"));
}

// A change of the session's trust holds for its next request even where a connection to the same
// server is still open: Qt keeps its connections by host and port, and a connection made under
// the old trust went on with it. Each test starts a server of its own, and one whose port an
// earlier test's server had used was met with that server's trust.
TEST_F(ToolFlowTest, TheSessionsNextRequestTrustsWhatItWasLastTold)
{
    m_server->setFile(QStringLiteral("/file"), "body");
    VettedDownloadSession &session = VettedDownloadSession::shared();
    // Asks the same server for the same file each time, so that the session's trust is the one
    // thing that differs between calls.
    const auto fetch = [&session, this] {
        QFuture<FetchResult> future = session.get(m_server->url(QStringLiteral("/file")));
        EXPECT_TRUE(QTest::qWaitFor([&future] { return future.isFinished(); }, kEventLimitMs));
        return future.result();
    };
    // This first answer also leaves a connection that the next request could reuse.
    ASSERT_EQ(fetch().status, 200);

    // Needed for its trust alone; nothing is requested from it. Its configuration does not vouch
    // for the certificate of m_server.
    const LocalHttpsServer other;
    ASSERT_TRUE(other.isRunning()) << other.error().toStdString();
    session.setSslConfiguration(other.trustingConfiguration());
    const FetchResult untrusted = fetch();
    // Both an error and a status other than 200 are required, so an answer that came with an error
    // attached would fail as well.
    EXPECT_NE(untrusted.error, QNetworkReply::NoError) << "answered under the trust it was told before";
    EXPECT_NE(untrusted.status, 200);

    // Going back to the first trust must work again, which shows that the failure came from the
    // trust and not from a session or server that had broken down.
    session.setSslConfiguration(m_server->trustingConfiguration());
    EXPECT_EQ(fetch().status, 200);
}
