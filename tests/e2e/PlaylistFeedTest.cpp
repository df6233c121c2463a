/*
 * Serves two small clips and an RSS feed from a local HTTP server and has the real yt-dlp list the
 * feed through PlaylistProbe. The entries that come back are compared with the titles and
 * addresses written into the feed. The server's own list of requests then shows what the engine
 * fetched. The clips are made and registered before the feed, and the feed before the probe
 * starts, because its text holds the server's addresses.
 */
#include "LocalHttpServer.h"
#include "LocalServerTest.h"

#include "core/download/PlaylistProbe.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

// Fixed paths, not looked up; the test asserts that both can be run before it uses either.
const QString engine = QStringLiteral("/usr/bin/yt-dlp");
const QString mediaProcessor = QStringLiteral("/usr/bin/ffmpeg");

} // namespace

class PlaylistFeedTest : public LocalServerTest
{
protected:
    // A one-second test clip made by the media processor.
    QByteArray clip(const QString &name, const QString &colour)
    {
        // The file is written into the temporary home and returned as bytes, since the server is
        // given content and not a path.
        const QString path = homePath(name);
        QProcess ffmpeg;
        ffmpeg.start(mediaProcessor,
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("color=c=%1:s=64x48:d=1").arg(colour),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0);
        return readFile(path);
    }

    LocalHttpServer m_server;
};

TEST_F(PlaylistFeedTest, EngineListsTheEntriesOfALocalFeed)
{
    // The real tools are what this suite tests: without them it fails rather than passes unseen.
    ASSERT_TRUE(QFileInfo(engine).isExecutable() && QFileInfo(mediaProcessor).isExecutable())
        << "yt-dlp or ffmpeg is not installed";
    ASSERT_TRUE(m_server.isListening());
    m_server.setFile(QStringLiteral("/red.mp4"), clip(QStringLiteral("red.mp4"), QStringLiteral("red")),
                     200, "video/mp4");
    m_server.setFile(QStringLiteral("/blue.mp4"), clip(QStringLiteral("blue.mp4"), QStringLiteral("blue")),
                     200, "video/mp4");
    // The first title holds three bars, which must come back as part of the title and not be taken
    // for a separator.
    const QByteArray feed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Clips</title>"
        "<item><title>Red ||| clip</title><guid>red-clip</guid><enclosure url=\""
        + m_server.address(QStringLiteral("/red.mp4")).toUtf8()
        + "\" type=\"video/mp4\"/></item>"
          "<item><title>Blue clip</title><guid>blue-clip</guid><enclosure url=\""
        + m_server.address(QStringLiteral("/blue.mp4")).toUtf8()
        + "\" type=\"video/mp4\"/></item></channel></rss>\n";
    m_server.setFile(QStringLiteral("/feed.xml"), feed, 200, "application/rss+xml");

    auto future = PlaylistProbe::check(engine, m_server.address(QStringLiteral("/feed.xml")));
    // qWaitFor() keeps the event loop turning while the engine runs, where a blocking wait would
    // stop it. The result is read only once the future has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 120000));
    const auto items = future.result();
    // A probe that fails gives no value, so this and the size are asserted before the entries are
    // read by position.
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2);
    EXPECT_EQ(items->at(0).title, QStringLiteral("Red ||| clip"));
    EXPECT_EQ(items->at(1).title, QStringLiteral("Blue clip"));
    // Only the start of each address is compared, so the engine may add something after the path.
    EXPECT_TRUE(items->at(0).url.startsWith(m_server.address(QStringLiteral("/red.mp4"))));
    EXPECT_TRUE(items->at(1).url.startsWith(m_server.address(QStringLiteral("/blue.mp4"))));
    EXPECT_TRUE(items->at(0).isSelected && items->at(1).isSelected);
    // The flat listing reads the feed only; the clips themselves are not fetched.
    EXPECT_EQ(m_server.requests(), QStringList{QStringLiteral("GET /feed.xml")});
}
