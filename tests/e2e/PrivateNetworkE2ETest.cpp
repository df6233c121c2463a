// The real engine, sent by a "public" page toward the user's local network, in a network namespace
// of the test's own (PrivateNetwork.h): nothing it asks for may reach the private host.
#include "LocalHttpServer.h"
#include "LocalMediaServer.h"
#include "PrivateNetwork.h"
#include "TempHome.h"

#include "core/base/AddressAdmission.h"
#include "core/download/PlaylistProbe.h"
#include "core/download/QueueManager.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

class PrivateNetworkE2ETest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        AddressAdmission::setLocalAddressesAllowed(false);
    }

    // A clip of one second, as the sites serve it.
    static QByteArray clip()
    {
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
        const bool finished =
            QTest::qWaitFor([&] { return QueueManager::isFinished(m_queue.item(item.id)->state); }, 120000);
        EXPECT_TRUE(finished) << m_queue.item(item.id)->statusMessage.toStdString();
        return *m_queue.item(item.id);
    }

    static bool logged()
    {
        QFile log(Library::current().log().csvPath());
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("clip");
    }

    QueueManager m_queue{Library::current()};
};

TEST_F(PrivateNetworkE2ETest, APublicPageCannotLeadTheEngineIntoTheLocalNetwork)
{
    CORVANTIS_IN_PRIVATE_NETWORK();
    const QByteArray media = clip();
    ASSERT_FALSE(media.isEmpty());
    PrivateNetwork::Hosts hosts;
    ASSERT_TRUE(hosts.listening());
    LocalHttpServer &site = hosts.site;
    LocalHttpServer &lan = hosts.lan;
    lan.setFile(QStringLiteral("/secret.mp4"), media, 200, "video/mp4");
    const QString secret = lan.address(QStringLiteral("/secret.mp4"));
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

    EXPECT_EQ(lan.acceptedConnections(), 0) << lan.requests().join(u',').toStdString();
    EXPECT_TRUE(QDir(Library::current().folder()).entryList({QStringLiteral("*.mp4")}, QDir::Files).isEmpty());

    // The same engine, through the same gate, still downloads what the public site serves.
    const QueueItem &item = download(site.address(QStringLiteral("/clip.mp4")));
    EXPECT_EQ(item.state, DownloadState::complete()) << item.statusMessage.toStdString();
    EXPECT_TRUE(logged());
}

TEST_F(PrivateNetworkE2ETest, TheEngineReadsNoConfigurationFile)
{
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
    ASSERT_FALSE(QFile::exists(workingConfig));
    QFile working(workingConfig);
    ASSERT_TRUE(working.open(QIODevice::WriteOnly));
    working.write(config);
    working.close();

    const QueueItem &item = download(server.url(QStringLiteral("clip.mp4")));
    QFile::remove(workingConfig);
    EXPECT_EQ(item.state, DownloadState::complete()) << item.statusMessage.toStdString();
    EXPECT_FALSE(QFile::exists(marker));
}
