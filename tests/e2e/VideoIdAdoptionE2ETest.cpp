// Adopting a file by its video id with the real yt-dlp and ffmpeg: the engine describes a clip
// served on 127.0.0.1 as the file behind the watch page, and the file ends logged and tagged.
#include "LocalMediaServer.h"
#include "LocalServerTest.h"
#include "WaitFor.h"

#include "core/adoption/AdoptionPlan.h"
#include "core/adoption/VideoIdAdoption.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/Endpoints.h"
#include "core/media/MetadataTagger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

class VideoIdAdoptionE2ETest : public LocalServerTest
{
protected:
    void TearDown() override
    {
        Endpoints::clearOverrides();
        DiagnosticsManager::shared().flush();
        LocalServerTest::TearDown();
    }
};

TEST_F(VideoIdAdoptionE2ETest, TheServedClipEndsLoggedAndTagged)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/yt-dlp")) || !QFile::exists(QStringLiteral("/usr/bin/ffmpeg")))
        GTEST_SKIP() << "the real engine and media processor are needed";
    LocalMediaServer server;
    ASSERT_TRUE(server.generate(QStringLiteral("clip.mp4"), LocalMediaServer::h264Mp4(), 2, true));
    ASSERT_TRUE(server.start());
    // The watch page is the served clip itself; the query the engine is given is ignored there.
    Endpoints::setOverride(Endpoint::WatchPage, QUrl(server.url(QStringLiteral("/clip.mp4"))));

    BatchItem item;
    item.filename = QStringLiteral("outside clip [abcdefghijk].mp4");
    item.url = homePath(QStringLiteral("in/") + item.filename);
    item.youtubeId = QStringLiteral("abcdefghijk");
    QDir().mkpath(homePath(QStringLiteral("in")));
    ASSERT_TRUE(QFile::copy(server.servedPath(QStringLiteral("clip.mp4")), item.url));

    const QString folder = library().folder();
    // On a worker thread, as the batch run calls it; the server answers meanwhile.
    bool adopted = false;
    ASSERT_TRUE(runOnOwnThread([&, log = &library().log()] { adopted = VideoIdAdoption::adoptYouTubeFile(*log, folder, item); }, 180000));
    ASSERT_TRUE(adopted);

    const QString watch = AdoptionPlan::watchPageAddress(QStringLiteral("abcdefghijk"));
    const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().filename, item.filename);
    EXPECT_EQ(entries.first().url, watch);
    EXPECT_FALSE(entries.first().videoId.isEmpty());
    EXPECT_FALSE(entries.first().title.isEmpty());

    QFuture<std::optional<MetadataTagger::EmbeddedSourceURL>> tag = MetadataTagger::readEmbeddedSourceURL(item.url);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tag.isFinished(); }, 60000));
    ASSERT_TRUE(tag.result().has_value());
    EXPECT_EQ(tag.result()->url, watch);
}
