#include "WaitFor.h"
#include "LocalHttpServer.h"
#include "PrivateNetwork.h"

#include "core/base/AddressAdmission.h"
#include "core/base/EgressProxy.h"
#include "core/download/PlaylistProbe.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The engine's side of the proxy, played by Qt's own client set to use it.
struct ThroughProxy
{
    explicit ThroughProxy(const EgressProxy &proxy)
    {
        const QUrl address(proxy.address());
        network.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, address.host(), quint16(address.port())));
    }

    // The status of a GET of `url` (redirects followed as the engine follows them), 0 for none.
    int get(const QUrl &url, QByteArray *body = nullptr)
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kEventLimitMs));
        if (body)
            *body = reply->readAll();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    QNetworkAccessManager network;
};

// What a raw client hears back for a request head sent to the proxy.
QByteArray exchange(const EgressProxy &proxy, const QByteArray &head, const QByteArray &afterwards = {})
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(proxy.address()).port()));
    EXPECT_TRUE(socket.waitForConnected(5000));
    socket.write(head);
    QByteArray heard;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        heard += socket.readAll();
        return heard.contains("\r\n\r\n");
    }, kEventLimitMs));
    if (!afterwards.isEmpty() && heard.startsWith("HTTP/1.1 200")) {
        socket.write(afterwards);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            heard += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        }, kEventLimitMs));
        heard += socket.readAll();
    }
    return heard;
}

} // namespace

TEST(EgressProxyTest, GivesTheEngineAProxyOnlyWhileLocalAddressesAreRefused)
{
    AddressAdmission::setLocalAddressesAllowed(true);
    EXPECT_EQ(EgressProxy::whileRefusing(), nullptr);
    // Whatever proxy settings the user's environment holds, only the application's apply.
    const char *userSettings[] = {"no_proxy", "NO_PROXY", "http_proxy", "HTTPS_PROXY", "all_proxy", "Ftp_Proxy"};
    for (const char *name : userSettings)
        qputenv(name, "*");
    const QProcessEnvironment straight = EgressProxy::engineEnvironment(nullptr);
    for (const char *name : userSettings)
        EXPECT_FALSE(straight.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(straight.value(QStringLiteral("HOME")), qEnvironmentVariable("HOME"));

    AddressAdmission::setLocalAddressesAllowed(false);
    const std::shared_ptr<EgressProxy> proxy = EgressProxy::whileRefusing();
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(proxy->address().startsWith(QStringLiteral("http://127.0.0.1:")));
    const QProcessEnvironment proxied = EgressProxy::engineEnvironment(proxy.get());
    for (const char *name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                             "FTP_PROXY", "ALL_PROXY"})
        EXPECT_EQ(proxied.value(QString::fromLatin1(name)), proxy->address()) << name;
    for (const char *name : {"no_proxy", "NO_PROXY", "Ftp_Proxy"})
        EXPECT_FALSE(proxied.contains(QString::fromLatin1(name))) << name;
    for (const char *name : userSettings)
        qunsetenv(name);
}

TEST(EgressProxyTest, RefusesLocalHostsBeforeConnecting)
{
    AddressAdmission::setLocalAddressesAllowed(false);
    EgressProxy proxy;
    LocalHttpServer trap;
    trap.setFile(QStringLiteral("/secret"), "LAN-only secret clip");
    const QByteArray port = QByteArray::number(trap.port());
    // Plain http, a tunnel, and a tunnel to a name of this machine.
    for (const QByteArray &head : {"GET http://127.0.0.1:" + port + "/secret HTTP/1.1\r\nHost: x\r\n\r\n",
                                   "CONNECT 127.0.0.1:" + port + " HTTP/1.1\r\n\r\n",
                                   "CONNECT localhost:" + port + " HTTP/1.1\r\n\r\n",
                                   "CONNECT [::1]:" + port + " HTTP/1.1\r\n\r\n",
                                   "GET ftp://127.0.0.2:" + port + "/secret HTTP/1.1\r\nHost: x\r\n\r\n",
                                   QByteArray("GET ftp://files.example.com/secret HTTP/1.1\r\nHost: x\r\n\r\n")}) {
        SCOPED_TRACE(head.toStdString());
        EXPECT_TRUE(exchange(proxy, head).startsWith("HTTP/1.1 403")) << exchange(proxy, head).toStdString();
    }
    EXPECT_EQ(trap.acceptedConnections(), 0);
    // Another scheme never leaves the machine; a refused host is noted as such.
    EXPECT_EQ(proxy.refusedHosts(), QStringList({QStringLiteral("127.0.0.1"), QStringLiteral("localhost"),
                                                 QStringLiteral("::1"), QStringLiteral("127.0.0.2")}));
    // What is no proxy request is turned away too.
    EXPECT_TRUE(exchange(proxy, "GET /secret HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 400"));
}

TEST(EgressProxyTest, RelaysPublicHostsAndRefusesWhereTheirRedirectsLead)
{
    CORVANTIS_IN_PRIVATE_NETWORK();
    PrivateNetwork::Hosts hosts;
    ASSERT_TRUE(hosts.listening());
    LocalHttpServer &site = hosts.site;
    LocalHttpServer &lan = hosts.lan;
    lan.setFile(QStringLiteral("/clip.mp4"), "LAN-only secret clip");
    site.setFile(QStringLiteral("/clip.mp4"), "public clip", 200, "video/mp4");
    site.setRedirect(QStringLiteral("/moved"), lan.address(QStringLiteral("/clip.mp4")));

    EgressProxy proxy;
    ThroughProxy engine(proxy);
    QByteArray body;
    EXPECT_EQ(engine.get(site.url(QStringLiteral("/clip.mp4")), &body), 200);
    EXPECT_EQ(body, "public clip");
    EXPECT_TRUE(proxy.refusedHosts().isEmpty());

    EXPECT_NE(engine.get(site.url(QStringLiteral("/moved")), &body), 200);
    EXPECT_NE(body, "LAN-only secret clip");
    EXPECT_EQ(engine.get(lan.url(QStringLiteral("/clip.mp4"))), 403);

    // A tunnel to the public host carries bytes both ways untouched.
    const QByteArray tunnelled = exchange(
        proxy, "CONNECT 93.184.216.34:" + QByteArray::number(site.port()) + " HTTP/1.1\r\n\r\n",
        "GET /clip.mp4 HTTP/1.1\r\nHost: 93.184.216.34\r\n\r\n");
    EXPECT_TRUE(tunnelled.startsWith("HTTP/1.1 200 Connection established")) << tunnelled.toStdString();
    EXPECT_TRUE(tunnelled.endsWith("public clip")) << tunnelled.toStdString();

    EXPECT_EQ(lan.acceptedConnections(), 0);
    EXPECT_EQ(proxy.refusedHosts(), QStringList({QStringLiteral("127.0.0.2")}));
}

TEST(EgressProxyTest, PlaylistProbeNeverRunsTheEngineForALocalAddress)
{
    CORVANTIS_IN_PRIVATE_NETWORK();
    LocalHttpServer lan(PrivateNetwork::privateHost());
    lan.setFile(QStringLiteral("/list"), "<html></html>", 200, "text/html");
    // An engine that would list two entries for anything it is asked.
    QTemporaryDir dir;
    const QString engine = dir.filePath(QStringLiteral("yt-dlp"));
    QFile script(engine);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho 'a|||NA|||A|||http://x/a'\necho 'b|||NA|||B|||http://x/b'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    auto listed = PlaylistProbe::check(engine, lan.address(QStringLiteral("/list")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed.isFinished(); }, kEventLimitMs));
    EXPECT_FALSE(listed.result().has_value());
    EXPECT_EQ(lan.acceptedConnections(), 0);

    // The stand-in does list a public address: the refusal above was the address's.
    auto publicListing = PlaylistProbe::check(engine, QStringLiteral("http://93.184.216.34/list"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return publicListing.isFinished(); }, kEventLimitMs));
    EXPECT_TRUE(publicListing.result().has_value());
}
