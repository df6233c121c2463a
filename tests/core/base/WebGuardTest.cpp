/*
 * Holds web look-ups to their limits: which redirects may be followed, how many bytes and how much
 * time an answer may take, and that a public site cannot lead a look-up into the local network.
 * The redirect table is decided without traffic, the cap and time checks run against small servers
 * on the loopback address, and the last test sends four real look-ups to a site that redirects
 * each of them to a second host. Whether local addresses are allowed is a switch shared by the
 * tests, so the one that turns it on turns it off again.
 */
#include "WaitFor.h"
#include "LocalHttpServer.h"
#include "PrivateNetwork.h"

#include "core/adoption/VideoTitleLookup.h"
#include "core/adoption/WebAnswer.h"
#include "core/base/AddressAdmission.h"
#include "core/base/Endpoints.h"
#include "core/base/WebGuard.h"
#include "core/media/StockPageLookup.h"
#include "core/sources/MusicBrainzService.h"
#include "core/sources/WikidataService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using WebGuard::Stop;

TEST(WebGuardTest, FollowsOnlyRedirectsToPublicWebAddresses)
{
    // The refusals of private addresses below are those made with the switch off; even then a
    // redirect that stays on the same local server passes.
    AddressAdmission::setLocalAddressesAllowed(false);
    const QUrl site(QStringLiteral("https://93.184.216.34/page"));
    struct Case
    {
        const char *from;
        const char *to;
        Stop expected;
    };
    // Going from https to http has a verdict of its own, Downgrade, while http to https passes.
    // The upper-case scheme passes too, because QUrl lower-cases schemes as it parses.
    const Case cases[] = {
        {"https://93.184.216.34/a", "https://example.org/b", Stop::None},
        {"http://93.184.216.34/a", "HTTPS://example.org/b", Stop::None},
        {"https://93.184.216.34/a", "http://example.org/b", Stop::Downgrade},
        {"https://93.184.216.34/a", "file:///etc/passwd", Stop::RedirectRefused},
        {"https://93.184.216.34/a", "javascript:alert(1)", Stop::RedirectRefused},
        {"https://93.184.216.34/a", "ftp://93.184.216.34/b", Stop::RedirectRefused},
        {"https://93.184.216.34/a", "data:text/html,x", Stop::RedirectRefused},
        {"https://93.184.216.34/a", "https://127.0.0.2/", Stop::RedirectRefused},
        // Decided from the addresses alone: nothing in this table is contacted.
        {"https://93.184.216.34/a", "https://10.0.0.5/clip", Stop::RedirectRefused},
        {"https://93.184.216.34/a", "https://[fd00::1]/", Stop::RedirectRefused},
        {"https://93.184.216.34/a", "https://169.254.169.254/latest", Stop::RedirectRefused},
        {"https://93.184.216.34/a", "https://router.local/", Stop::RedirectRefused},
        // A look-up pointed at a local server by its settings may move about on that server.
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b", Stop::None},
        {"http://127.0.0.1:8080/a", "http://10.0.0.5/b", Stop::RedirectRefused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(WebGuard::vetRedirect(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to))),
                  c.expected);
    }
}

namespace {

// A GET under `limits`, as every look-up sends it; the stop and how long it took.
std::pair<Stop, qint64> guardedGet(const QUrl &url, WebGuard::Limits limits)
{
    // Declared before the reply so that it is destroyed after it; a manager that went first would
    // delete its replies, and the unique_ptr would delete this one again.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // Qt's own limit counts only time without any data. At 60 s it is longer than the limits given
    // to the guard here, so the stop that is read back is the guard's.
    request.setTransferTimeout(60000);
    WebGuard::prepare(request);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    // The watch is set before the event loop runs again, so no part of the answer can arrive
    // unwatched.
    WebGuard::watch(reply.get(), limits);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kEventLimitMs));
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    return {WebGuard::stopOf(reply.get()), clock.elapsed()};
}

} // namespace

TEST(WebGuardTest, StopsAnAnswerThatOutgrowsItsCapOrItsTime)
{
    LocalHttpServer server;
    // Three times the cap of 1 MiB, with 20 s to spare, so that size and not time ends this
    // answer.
    server.setFile(QStringLiteral("/big"), QByteArray(3 * 1024 * 1024, 'x'));
    const auto [tooLarge, took] = guardedGet(server.url(QStringLiteral("/big")), {1024 * 1024, std::chrono::seconds(20)});
    EXPECT_EQ(tooLarge, Stop::TooLarge);

    // A server that sends a byte every 50 ms: never silent long enough for the transfer limit.
    QTcpServer drip;
    ASSERT_TRUE(drip.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> clients;
    QTimer tick;
    QObject::connect(&drip, &QTcpServer::newConnection, &drip, [&] {
        QTcpSocket *client = drip.nextPendingConnection();
        // At one byte every 50 ms the declared 100,000 bytes would take about 5,000 s. They also
        // stay below the cap of 1 MiB, so only the time limit of 800 ms can end this answer.
        client->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        clients << client;
    });
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        for (QTcpSocket *client : clients)
            client->write("x");
    });
    tick.start(50);
    const auto [timedOut, elapsed] = guardedGet(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(drip.serverPort())),
                                                {1024 * 1024, std::chrono::milliseconds(800)});
    EXPECT_EQ(timedOut, Stop::TimedOut);
    // Loose enough for a slow machine, yet far below the 60 s of the transfer limit.
    EXPECT_LT(elapsed, 10000);
}

TEST(WebGuardTest, AFastAnswerOfNoDeclaredLengthStopsAtTheCapEveryTime)
{
    AddressAdmission::setLocalAddressesAllowed(true);
    // 20 MiB at once, its end marked only by the close: between two progress reports.
    QTcpServer hose;
    ASSERT_TRUE(hose.listen(QHostAddress::LocalHost));
    QObject::connect(&hose, &QTcpServer::newConnection, &hose, [&] {
        QTcpSocket *client = hose.nextPendingConnection();
        // Without a Content-Length the size is unknown until the connection closes, so the cap
        // cannot be applied from the headers.
        client->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
        client->write(QByteArray(20 * 1024 * 1024, ' '));
        // Closes only after the queued bytes are written, so the client is offered the whole 20
        // MiB.
        client->disconnectFromHost();
    });
    // How the bytes fall into reads and progress reports varies from run to run, so one pass would
    // prove little. Each run has a new manager and thus a connection of its own.
    for (int run = 0; run < 5; ++run) {
        QNetworkAccessManager network;
        auto answer = getOnce(network, QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(hose.serverPort()))),
                              std::chrono::seconds(20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, kEventLimitMs));
        EXPECT_FALSE(answer.result().answered) << "run " << run;
    }
    AddressAdmission::setLocalAddressesAllowed(false);
}

TEST(WebGuardTest, NoLookUpFollowsAPublicAnswerIntoTheLocalNetwork)
{
    CORVANTIS_IN_PRIVATE_NETWORK();
    PrivateNetwork::Hosts hosts;
    ASSERT_TRUE(hosts.listening());
    LocalHttpServer &site = hosts.site;
    LocalHttpServer &lan = hosts.lan;
    // Ready JSON rather than an error, so a look-up that did follow the redirect would be served a
    // normal answer here.
    lan.setFallback([](const LocalHttpServer::Request &) {
        return LocalHttpServer::Response{200, R"({"entities":{},"recordings":[],"title":"LAN"})"};
    });
    const QString trap = lan.address(QStringLiteral("/trap"));
    site.setFallback([trap](const LocalHttpServer::Request &) {
        LocalHttpServer::Response moved{302, {}, "text/plain"};
        moved.location = trap;
        return moved;
    });
    for (Endpoint endpoint : {Endpoint::Wikidata, Endpoint::MusicBrainz, Endpoint::OEmbed, Endpoint::StockAgency})
        Endpoints::setOverride(endpoint, site.url());

    QNetworkAccessManager network;
    auto title = VideoTitleLookup::fetchYouTubeTitle(network, QStringLiteral("dQw4w9WgXcQ"));
    auto stock = ImageMetadata::fetchGettyInfo(QStringLiteral("123456"));
    auto label = WikidataService::shared().fetchLabel(QStringLiteral("Q42"));
    auto tracks = MusicBrainzService::shared().searchTracks(QStringLiteral("song"), {}, 5);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return title.isFinished() && stock.isFinished() && label.isFinished() && tracks.isFinished(); }, 60000));

    EXPECT_FALSE(title.result().has_value());
    EXPECT_FALSE(stock.result().has_value());
    EXPECT_TRUE(label.result().isEmpty());
    // The four look-ups report failure in different ways: two give an empty optional, one an empty
    // string, and this one stores an exception that waitForFinished rethrows.
    EXPECT_THROW(tracks.waitForFinished(), MusicBrainzError);
    // Without this, look-ups that never sent anything would pass the next check as well.
    EXPECT_GE(site.requests().size(), 4) << "every look-up asked the public site first";
    // Connections are counted, not requests: merely connecting to the local host already fails the
    // test.
    EXPECT_EQ(lan.acceptedConnections(), 0) << lan.requests().join(u',').toStdString();
    Endpoints::clearOverrides();
}
