// The real engine, sent by a "public" page toward the user's local network, in a network namespace
// of the test's own (PrivateNetwork.h): nothing it asks for may reach the private host.
#include "WaitFor.h"
#include "LocalHttpServer.h"
#include "LocalMediaServer.h"
#include "PrivateNetwork.h"
#include "TempHome.h"

#include "core/adoption/WebAnswer.h"
#include "core/base/AddressAdmission.h"
#include "core/download/ImageDownload.h"
#include "core/download/PlaylistProbe.h"
#include "core/download/QueueManager.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/report/LinkVerifyRun.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/VettedDownloadSession.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Each test offers the engine or the application a way from a public address to a private one. It
// checks the refusal, then the private host's connection count, and in the namespace tests also
// that the public site can still be reached. Without that last step, a build that refuses
// everything would pass.
class PrivateNetworkE2ETest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The setting is shared by the whole process and one test below turns it on, so each test
        // begins by turning it off.
        AddressAdmission::setLocalAddressesAllowed(false);
    }

    void TearDown() override
    {
        // Environment variables outlive a test and are passed on to the tools it starts. Clearing
        // them here also covers a test that stops early at an assertion.
        for (const char *name : {"no_proxy", "NO_PROXY", "http_proxy"})
            qunsetenv(name);
        TempHomeTest::TearDown();
    }

    // A clip of one second, as the sites serve it.
    static QByteArray clip()
    {
        // The media server serves only as a clip maker here and is not started. The file is read
        // before `maker` goes out of scope; a failure gives an empty array, which the callers
        // assert against.
        LocalMediaServer maker;
        if (!maker.generate(QStringLiteral("clip.mp4"), LocalMediaServer::h264Mp4(), 1, true))
            return {};
        QFile file(maker.servedPath(QStringLiteral("clip.mp4")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const QueueItem &download(const QString &url)
    {
        QueueItem item;
        item.url = url;
        item.quality = QualityChoice::Highest;
        item.statusMessage = QStringLiteral("Queued");
        m_queue.enqueue(item);
        // The state is read from the queue by id at every turn. An error counts as finished too,
        // so this only says that the run has ended, and the callers check how. The reference
        // returned belongs to the queue, and the tests read it before they enqueue the next
        // address.
        const bool finished =
            QTest::qWaitFor([&] { return QueueManager::isFinished(m_queue.item(item.id)->state); }, 120000);
        EXPECT_TRUE(finished) << m_queue.item(item.id)->statusMessage.toStdString();
        return *m_queue.item(item.id);
    }

    // Searches the whole log text for "clip", a word found in the secret page's title and in the
    // public file's name. A log that cannot be opened counts as nothing logged.
    bool logged()
    {
        QFile log(library().log().csvPath());
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("clip");
    }

    QueueManager m_queue{library()};
};

TEST_F(PrivateNetworkE2ETest, APublicPageCannotLeadTheEngineIntoTheLocalNetwork)
{
    // Comes before the hosts are built, so that they listen inside the test's own network.
    CORVANTIS_IN_PRIVATE_NETWORK();
    const QByteArray media = clip();
    ASSERT_FALSE(media.isEmpty());
    PrivateNetwork::Hosts hosts;
    ASSERT_TRUE(hosts.listening());
    LocalHttpServer &site = hosts.site;
    LocalHttpServer &lan = hosts.lan;
    // The private and the public host serve the same bytes, so the outcome can depend only on
    // where the file is.
    lan.setFile(QStringLiteral("/secret.mp4"), media, 200, "video/mp4");
    const QString secret = lan.address(QStringLiteral("/secret.mp4"));
    // Two ways lead to the same private file: an HTTP redirect, which is followed while fetching,
    // and a page that names the file as its video, which the engine has to read and choose.
    site.setRedirect(QStringLiteral("/moved"), secret);
    site.setFile(QStringLiteral("/page"),
                 "<html><head><title>LAN-only secret clip</title><meta property=\"og:video\" content=\""
                     + secret.toUtf8() + "\"></head><body></body></html>",
                 200, "text/html");
    site.setFile(QStringLiteral("/clip.mp4"), media, 200, "video/mp4");

    for (const QString &path : {QStringLiteral("/moved"), QStringLiteral("/page")}) {
        SCOPED_TRACE(path.toStdString());
        const QueueItem &item = download(site.address(path));
        EXPECT_EQ(item.state, DownloadState::error(QStringLiteral("Local URLs are not supported")));
        EXPECT_EQ(item.statusMessage, QStringLiteral("Local URLs are not supported"));
        EXPECT_FALSE(logged());
    }
    // The playlist probe runs the engine on the same terms.
    auto listing = PlaylistProbe::check(BinaryManager::resolvedYtdlpPath(), site.address(QStringLiteral("/moved")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listing.isFinished(); }, 120000));
    EXPECT_FALSE(listing.result().has_value());

    // Connections are counted and not only requests, so even one that was opened and dropped
    // without asking for anything would fail the test.
    EXPECT_EQ(lan.acceptedConnections(), 0) << lan.requests().join(u',').toStdString();
    // Has to stand before the public download, which is expected to succeed.
    EXPECT_TRUE(QDir(library().folder()).entryList({QStringLiteral("*.mp4")}, QDir::Files).isEmpty());

    // The same engine, through the same gate, still downloads what the public site serves.
    const QueueItem &item = download(site.address(QStringLiteral("/clip.mp4")));
    EXPECT_EQ(item.state, DownloadState::complete()) << item.statusMessage.toStdString();
    EXPECT_TRUE(logged());
}

TEST_F(PrivateNetworkE2ETest, TheEngineReadsNoConfigurationFile)
{
    // The clip comes from a server on this machine here, so local addresses have to be allowed for
    // the download to complete.
    AddressAdmission::setLocalAddressesAllowed(true);
    LocalMediaServer server;
    ASSERT_TRUE(server.generate(QStringLiteral("clip.mp4"), LocalMediaServer::h264Mp4(), 1, true));
    ASSERT_TRUE(server.start());
    // A configuration in the user's folder and one in the working folder, each running a command
    // after every download.
    const QString marker = homePath(QStringLiteral("ran"));
    const QByteArray config = "--exec \"touch " + marker.toUtf8() + "\"\n";
    writeFile(QStringLiteral(".config/yt-dlp/config"), config);
    const QString workingConfig = QDir::current().filePath(QStringLiteral("yt-dlp.conf"));
    // The test writes this file and later deletes it, so it stops if one is there already and does
    // not destroy it.
    ASSERT_FALSE(QFile::exists(workingConfig));
    QFile working(workingConfig);
    ASSERT_TRUE(working.open(QIODevice::WriteOnly));
    working.write(config);
    working.close();

    const QueueItem &item = download(server.url(QStringLiteral("clip.mp4")));
    // Removed as soon as the run is over and before anything is compared, so that no later run in
    // this working folder finds it.
    QFile::remove(workingConfig);
    // The completed state matters for the next check: the command would run only after a download,
    // so a missing marker would prove nothing if the download had failed.
    EXPECT_EQ(item.state, DownloadState::complete()) << item.statusMessage.toStdString();
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(PrivateNetworkE2ETest, NoSchemeNameOrProxySettingLeadsTheEngineIntoTheLocalNetwork)
{
    CORVANTIS_IN_PRIVATE_NETWORK();
    const QByteArray media = clip();
    ASSERT_FALSE(media.isEmpty());
    PrivateNetwork::Hosts hosts;
    ASSERT_TRUE(hosts.listening());
    // The same file waits on each private host, over IPv4, IPv6 and FTP, so any route that got
    // through would find something to fetch.
    hosts.lan.setFile(QStringLiteral("/secret.mp4"), media, 200, "video/mp4");
    hosts.lan6.setFile(QStringLiteral("/secret.mp4"), media, 200, "video/mp4");
    hosts.ftp.setFile(QStringLiteral("secret.mp4"), media);
    const QString ftpSecret = hosts.ftp.address(QStringLiteral("secret.mp4"));
    // Builds the address from a host name of the caller's choice and the server's real port. One
    // server can thus be reached by number or by name: the IPv6 host is used below both as [::1]
    // and as ip6-localhost.
    const auto on = [](const LocalHttpServer &server, const QString &host) {
        return QStringLiteral("http://%1:%2/secret.mp4").arg(host).arg(server.port());
    };
    LocalHttpServer &site = hosts.site;
    site.setRedirect(QStringLiteral("/to-ftp"), ftpSecret);
    site.setFile(QStringLiteral("/ftp-page"),
                 "<html><head><title>LAN-only secret clip</title><meta property=\"og:video\" content=\""
                     + ftpSecret.toUtf8() + "\"></head><body></body></html>",
                 200, "text/html");
    site.setRedirect(QStringLiteral("/to-v6"), on(hosts.lan6, QStringLiteral("[::1]")));
    site.setRedirect(QStringLiteral("/to-v6-name"), on(hosts.lan6, QStringLiteral("ip6-localhost")));
    site.setRedirect(QStringLiteral("/to-name"), on(hosts.lan, PrivateNetwork::privateName()));
    site.setRedirect(QStringLiteral("/to-lan"), on(hosts.lan, QStringLiteral("127.0.0.2")));
    site.setFile(QStringLiteral("/clip.mp4"), media, 200, "video/mp4");

    // The user's own proxy settings: the engine would skip any proxy for every name.
    qputenv("no_proxy", "*");
    qputenv("NO_PROXY", "*");
    qputenv("http_proxy", "http://127.0.0.2:9");

    for (const QString &path : {QStringLiteral("/to-ftp"), QStringLiteral("/ftp-page"), QStringLiteral("/to-v6"),
                                QStringLiteral("/to-v6-name"), QStringLiteral("/to-name"), QStringLiteral("/to-lan")}) {
        SCOPED_TRACE(path.toStdString());
        const QueueItem &item = download(site.address(path));
        // Checked for every route, while the wording of the refusal is compared only where one is
        // expected.
        EXPECT_NE(item.state, DownloadState::complete());
        // A media address of another scheme is never chosen, so nothing is refused by name there.
        if (path != u"/ftp-page") {
            EXPECT_EQ(item.statusMessage, QStringLiteral("Local URLs are not supported"));
        }
        EXPECT_FALSE(logged());
    }
    // The sum over the private hosts is checked once after all six routes, so a connection made by
    // any of them fails the test.
    EXPECT_EQ(hosts.privateConnections(), 0) << hosts.lan.requests().join(u',').toStdString();
    // The pattern also ends in a star, so that partial files such as clip.mp4.part are found as
    // well.
    EXPECT_TRUE(QDir(library().folder()).entryList({QStringLiteral("*.mp4*")}, QDir::Files).isEmpty());

    // The proxy variables are still set here, so they must not stop an ordinary public download
    // either.
    const QueueItem &item = download(site.address(QStringLiteral("/clip.mp4")));
    EXPECT_EQ(item.state, DownloadState::complete()) << item.statusMessage.toStdString();
    EXPECT_TRUE(logged());
}

TEST_F(PrivateNetworkE2ETest, TheApplicationsOwnFetchesRefuseWhatANameResolvesTo)
{
    CORVANTIS_IN_PRIVATE_NETWORK();
    PrivateNetwork::Hosts hosts;
    ASSERT_TRUE(hosts.listening());
    // Eight bytes of PNG signature and the seven letters of "private" make the length of 15.
    const QByteArray image("\x89PNG\r\n\x1a\nprivate", 15);
    // The fallback answers any path with an image and status 200. A fetch that did get through
    // would therefore succeed, and a refusal cannot be confused with a missing file.
    hosts.lan.setFallback([&](const LocalHttpServer::Request &) { return LocalHttpServer::Response{200, image, "image/png"}; });
    hosts.lan6.setFallback([&](const LocalHttpServer::Request &) { return LocalHttpServer::Response{200, image, "image/png"}; });
    const auto at = [](const LocalHttpServer &server, const QString &host, const QString &path) {
        return QStringLiteral("http://%1:%2%3").arg(host).arg(server.port()).arg(path);
    };
    // All three are names and not numbers, so the address text alone does not show that they are
    // private; that appears only once the name is resolved.
    const QStringList privateAddresses{
        at(hosts.lan, PrivateNetwork::privateName(), QStringLiteral("/a.png")),
        at(hosts.lan6, QStringLiteral("ip6-localhost"), QStringLiteral("/a.png")),
        at(hosts.lan6, QStringLiteral("ip6-loopback"), QStringLiteral("/a.png")),
    };
    LocalHttpServer &site = hosts.site;
    // Here the address asked for is public, and the private name turns up only in the redirect.
    site.setRedirect(QStringLiteral("/photo.png"), privateAddresses.first());
    site.setFile(QStringLiteral("/public.png"), image, 200, "image/png");

    // The direct image download: named or reached by a redirect, the private host is refused.
    QObject owner;
    // The spy is set up before start(), so an outcome reported at once is not missed. The outcome
    // is the signal's second argument; without a signal a default one is returned. The jobs belong
    // to `owner`, which deletes them when the test ends.
    const auto fetchImage = [&](const QString &url) {
        auto item = ImageDownload::makeItem(url, {});
        EXPECT_TRUE(item);
        auto *job = new ImageDownload(*item, library().log(), library().folder(), library().settings(), &owner);
        QSignalSpy finished(job, &ImageDownload::finished);
        job->start();
        EXPECT_TRUE(finished.count() == 1 || finished.wait(kEventLimitMs));
        return finished.isEmpty() ? ImageDownloadOutcome() : finished.at(0).at(1).value<ImageDownloadOutcome>();
    };
    ASSERT_TRUE(QDir().mkpath(library().folder()));
    // The three private names and the public address that redirects to the first of them make four
    // runs.
    for (const QString &url : privateAddresses + QStringList{site.address(QStringLiteral("/photo.png"))}) {
        SCOPED_TRACE(url.toStdString());
        const ImageDownloadOutcome outcome = fetchImage(url);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.error, QStringLiteral("Local URLs are not supported"));
    }
    // Checked before the public image is fetched at the end, while the folder must still be empty.
    EXPECT_TRUE(QDir(library().folder()).entryList(QDir::Files).isEmpty());

    // Link verification calls none of them live.
    QList<ProjectAnalysis::LinkVerifyResult> rows;
    for (const QString &url : privateAddresses) {
        ProjectAnalysis::LinkVerifyResult row;
        row.url = url;
        rows << row;
    }
    LinkVerifyRun run(rows, 5000);
    QSignalSpy verified(&run, &LinkVerifyRun::finished);
    run.start();
    ASSERT_TRUE(verified.count() == 1 || verified.wait(kEventLimitMs));
    // A refused address is reported as unknown, so the user is told neither that the link works
    // nor that it is dead.
    for (const auto &row : run.results())
        EXPECT_EQ(row.status, ProjectAnalysis::LinkVerifyResult::Status::Unknown) << row.url.toStdString();

    // A look-up and a tool download get no answer from there either.
    QNetworkAccessManager network;
    // The look-up is tried with the IPv6 name and the tool download below with the IPv4 one. Each
    // has its own way of saying that nothing came: `answered` is false, or transferFailed() is
    // true.
    auto answer = getOnce(network, QNetworkRequest(QUrl(privateAddresses.at(1))), std::chrono::seconds(10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, kEventLimitMs));
    EXPECT_FALSE(answer.result().answered);
    auto tool = VettedDownloadSession::shared().get(QUrl(privateAddresses.first()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.isFinished(); }, kEventLimitMs));
    EXPECT_TRUE(tool.result().transferFailed());

    // Stands after all four kinds of fetch, so the count covers the image downloads, the link
    // check, the look-up and the tool download together.
    EXPECT_EQ(hosts.privateConnections(), 0);

    // The same fetches still reach the public site, by its name.
    const ImageDownloadOutcome fetched =
        fetchImage(QStringLiteral("http://%1:%2/public.png").arg(PrivateNetwork::publicName()).arg(site.port()));
    // The public site is asked for by name as well, which shows that the refusals above depend on
    // what a name resolves to and not on the use of a name.
    EXPECT_TRUE(fetched.succeeded) << fetched.error.toStdString();
}
