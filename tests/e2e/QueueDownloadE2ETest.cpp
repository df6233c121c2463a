// The download queue with the real yt-dlp and ffmpeg, against clips served on 127.0.0.1.
#include "WaitFor.h"
#include "LocalMediaServer.h"
#include "../ui/HandedServices.h"
#include "TempHome.h"

#include "core/base/AddressAdmission.h"
#include "core/base/AppBus.h"
#include "core/base/DiagnosticsManager.h"
#include "core/download/DownloadCompletion.h"
#include "core/download/PlaylistProbe.h"
#include "core/download/QueueManager.h"
#include "core/history/RedownloadPlan.h"
#include "core/media/LibraryWatcher.h"
#include "core/media/PHashIndex.h"
#include "core/media/PHashManager.h"
#include "core/records/CSVLogger.h"
#include "core/records/FailedDownloadStore.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/FileDigest.h"
#include "ui/history/FilmIconDrag.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryProxies.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/history/MusicTagSheet.h"
#include "ui/main/QueueDisplay.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<LocalMediaServer> g_server;

QStringList dataRows(const QString &csvPath)
{
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!rows.isEmpty() && rows.first() == CSVLogger::header)
        rows.removeFirst();
    return rows;
}

QJsonObject probe(const QString &path)
{
    const QByteArray json = runTool(QStringLiteral("/usr/bin/ffprobe"),
                                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"), QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), path});
    return QJsonDocument::fromJson(json).object();
}

QString firstCodec(const QJsonObject &probed, const QString &type)
{
    for (const QJsonValue &stream : probed.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return stream.toObject().value(QStringLiteral("codec_name")).toString();
    }
    return {};
}

// The digest of the video stream's packets: equal for a stream copy, different after a re-encode.
QByteArray videoPacketDigest(const QString &path)
{
    return runTool(QStringLiteral("/usr/bin/ffmpeg"),
                   {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("md5"), QStringLiteral("-")})
        .trimmed();
}

} // namespace

class QueueDownloadE2ETest : public TempHomeTest
{
protected:
    static void SetUpTestSuite()
    {
        g_server = std::make_unique<LocalMediaServer>();
        ASSERT_TRUE(g_server->generate(QStringLiteral("clip.mp4"), LocalMediaServer::h264Mp4(), 2, true));
        ASSERT_TRUE(g_server->generate(QStringLiteral("clip.webm"), LocalMediaServer::vp9WebM(), 2, true));
        ASSERT_TRUE(g_server->generate(QStringLiteral("tone.m4a"), LocalMediaServer::aacAudio(), 2, false));
        ASSERT_TRUE(g_server->generate(QStringLiteral("slowclip.mp4"), LocalMediaServer::h264Mp4(), 4, true));
        ASSERT_TRUE(g_server->generate(QStringLiteral("fingerprinted.mp4"), LocalMediaServer::h264Mp4(), 3, true));
        ASSERT_TRUE(g_server->start());
    }
    static void TearDownTestSuite() { g_server.reset(); }

    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE(g_server);
        AddressAdmission::setLocalAddressesAllowed(true);
        m_completions = std::make_unique<QSignalSpy>(&AppBus::shared(), &AppBus::downloadComplete);
    }
    void TearDown() override
    {
        AddressAdmission::setLocalAddressesAllowed(false);
        DiagnosticsManager::shared().flush();
        TempHomeTest::TearDown();
    }

    QUuid enqueue(const QString &path, QualityChoice quality,
                  std::optional<AudioFormat> audioFormat = std::nullopt)
    {
        QueueItem item;
        item.url = g_server->url(path);
        item.quality = quality;
        item.audioFormat = audioFormat;
        item.statusMessage = QStringLiteral("Queued");
        m_queue.enqueue(item);
        return item.id;
    }

    // A playlist entry queued as the playlist sheet queues it.
    QUuid enqueueEntry(const PlaylistItem &entry)
    {
        QueueItem queued;
        queued.url = entry.url;
        queued.listedTitle = entry.title;
        queued.quality = QualityChoice::Highest;
        queued.statusMessage = QStringLiteral("Queued");
        m_queue.enqueue(queued);
        return queued.id;
    }

    const QueueItem &waitFinished(const QUuid &id, int timeoutMs = 120000)
    {
        const bool finished = QTest::qWaitFor(
            [&] { return QueueManager::isFinished(m_queue.item(id)->state); }, timeoutMs);
        EXPECT_TRUE(finished) << m_queue.item(id)->statusMessage.toStdString();
        return *m_queue.item(id);
    }

    QSet<QString> libraryEntries()
    {
        const QStringList names =
            QDir(library().folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        return {names.cbegin(), names.cend()};
    }

    // One finished download as the library must hold it: the file, its one row in both logs with
    // its digest, its provenance tags, one completion notice.
    void expectLoggedAndTagged(const QueueItem &item, const QString &servedPath, const QString &videoId)
    {
        EXPECT_EQ(item.state, DownloadState::complete());
        EXPECT_EQ(item.progress, 100);
        EXPECT_EQ(item.statusMessage, item.filename);
        ASSERT_TRUE(item.fileURL);
        const QString path = item.fileURL->toLocalFile();
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        EXPECT_EQ(libraryEntries(), QSet<QString>({QStringLiteral("_library"), item.filename}));
        EXPECT_EQ(m_queue.mostRecentFilename(), item.filename);
        EXPECT_EQ(m_queue.mostRecentVideoId(), videoId);

        const QString digest = FileDigest::sha256Hex(path);
        for (const QString &log : {library().log().csvPath(), CSVLogger::masterLogPath()}) {
            const QStringList rows = dataRows(log);
            ASSERT_EQ(rows.size(), 1) << log.toStdString();
            const LogRow row = CSVLogger::parseRow(rows.first()).row;
            EXPECT_EQ(row.sha256, digest);
            EXPECT_EQ(row.videoId, videoId);
            EXPECT_EQ(row.filename, item.filename);
            EXPECT_EQ(row.url, g_server->url(servedPath));
        }

        const QJsonObject tags = probe(path).value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
        EXPECT_EQ(tags.value(QStringLiteral("comment")).toString(), QStringLiteral("crvt-src:") + g_server->url(servedPath));
        EXPECT_EQ(tags.value(QStringLiteral("description")).toString(), QStringLiteral("crvt-src:") + videoId);

        // A second notice would come from the item's pipeline, which has ended once the queue is idle.
        ASSERT_TRUE(waitFor([this] { return !m_queue.currentItemId(); }));
        drainSharedPool();
        EXPECT_EQ(m_completions->count(), 1);
        EXPECT_TRUE(FailedDownloadStore::load().isEmpty());
    }

    QueueManager m_queue{library()};
    std::unique_ptr<QSignalSpy> m_completions;
};

TEST_F(QueueDownloadE2ETest, WebMAtDefaultQualityEndsAsH264Mp4)
{
    const QueueItem &item = waitFinished(enqueue(QStringLiteral("clip.webm"), QualityChoice::Default));
    // The re-encoded file is MP4 content, and it is named, logged, tagged and shown as such.
    EXPECT_TRUE(item.filename.endsWith(QStringLiteral(".mp4"))) << item.filename.toStdString();
    EXPECT_EQ(item.fileURL->fileName(), item.filename);
    EXPECT_EQ(m_queue.mostRecentFile(), item.fileURL);
    expectLoggedAndTagged(item, QStringLiteral("clip.webm"), QStringLiteral("clip"));

    const QJsonObject probed = probe(item.fileURL->toLocalFile());
    EXPECT_EQ(firstCodec(probed, QStringLiteral("video")), QStringLiteral("h264"));
    EXPECT_EQ(firstCodec(probed, QStringLiteral("audio")), QStringLiteral("aac"));
    EXPECT_TRUE(probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString().contains(QStringLiteral("mp4")));
}

TEST_F(QueueDownloadE2ETest, Mp4AtHighestQualityIsTaggedWithoutReencoding)
{
    const QueueItem &item = waitFinished(enqueue(QStringLiteral("clip.mp4"), QualityChoice::Highest));
    expectLoggedAndTagged(item, QStringLiteral("clip.mp4"), QStringLiteral("clip"));

    EXPECT_TRUE(item.filename.endsWith(QStringLiteral(".mp4")));
    const QByteArray served = videoPacketDigest(g_server->servedPath(QStringLiteral("clip.mp4")));
    EXPECT_FALSE(served.isEmpty());
    EXPECT_EQ(videoPacketDigest(item.fileURL->toLocalFile()), served);
}

TEST_F(QueueDownloadE2ETest, ADownloadedVideoGetsItsFingerprintInTheIndex)
{
    const QueueItem &item = waitFinished(enqueue(QStringLiteral("fingerprinted.mp4"), QualityChoice::Highest));
    expectLoggedAndTagged(item, QStringLiteral("fingerprinted.mp4"), QStringLiteral("fingerprinted"));
    // The fingerprint is computed after the completion, on a thread at the lowest priority, and
    // stored on the index's own: on a busy machine that takes minutes, and the case waits for it.
    DownloadCompletion::waitForFingerprints();
    ASSERT_TRUE(PHashIndex::loadIndex(PHashIndex::indexPath(library())).contains(QStringLiteral("fingerprinted")));
    const PHashManager::PHashData stored =
        PHashIndex::parseEntry(PHashIndex::loadIndex(PHashIndex::indexPath(library())).value(QStringLiteral("fingerprinted")));
    EXPECT_EQ(stored.hashes.size(), 5);
    EXPECT_NEAR(stored.duration.value_or(0), 3.0, 0.1);
    EXPECT_EQ(PHashIndex::loadIndex(PHashIndex::indexPath(library())).value(PHashIndex::versionKey), PHashIndex::currentVersion);
}

TEST_F(QueueDownloadE2ETest, AudioOnlyMp3GivesAnMp3)
{
    const QueueItem &item = waitFinished(enqueue(QStringLiteral("tone.m4a"), QualityChoice::AudioOnly, AudioFormat::Mp3));
    expectLoggedAndTagged(item, QStringLiteral("tone.m4a"), QStringLiteral("tone"));

    EXPECT_TRUE(item.filename.endsWith(QStringLiteral(".mp3"))) << item.filename.toStdString();
    const QJsonObject probed = probe(item.fileURL->toLocalFile());
    EXPECT_EQ(firstCodec(probed, QStringLiteral("audio")), QStringLiteral("mp3"));
    EXPECT_TRUE(firstCodec(probed, QStringLiteral("video")).isEmpty());
}

// The generic extractor names a direct file by its base name, so media of two pages that share one
// gets one video id: each file the downloads write still has its own row in both logs.
TEST_F(QueueDownloadE2ETest, TwoPagesWhoseMediaShareABaseNameGetARowEach)
{
    QDir().mkpath(g_server->servedPath(QStringLiteral("other")));
    QFile::remove(g_server->servedPath(QStringLiteral("other/clip.mp4")));
    ASSERT_TRUE(QFile::copy(g_server->servedPath(QStringLiteral("clip.mp4")), g_server->servedPath(QStringLiteral("other/clip.mp4"))));
    // The engine dates a direct file by its Last-Modified header: another day, another file name.
    QFile other(g_server->servedPath(QStringLiteral("other/clip.mp4")));
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    ASSERT_TRUE(other.setFileTime(QDateTime(QDate(2020, 5, 6), QTime(12, 0), Qt::UTC),
                                  QFileDevice::FileModificationTime));
    other.close();

    const QueueItem first = waitFinished(enqueue(QStringLiteral("clip.mp4"), QualityChoice::Highest));
    const QueueItem second = waitFinished(enqueue(QStringLiteral("other/clip.mp4"), QualityChoice::Highest));
    ASSERT_EQ(first.state, DownloadState::complete());
    ASSERT_EQ(second.state, DownloadState::complete());
    ASSERT_NE(first.filename, second.filename);
    EXPECT_EQ(libraryEntries(), QSet<QString>({QStringLiteral("_library"), first.filename, second.filename}));

    for (const QString &log : {library().log().csvPath(), CSVLogger::masterLogPath()}) {
        const QStringList rows = dataRows(log);
        ASSERT_EQ(rows.size(), 2) << log.toStdString();
        const LogRow a = CSVLogger::parseRow(rows.at(0)).row;
        const LogRow b = CSVLogger::parseRow(rows.at(1)).row;
        EXPECT_EQ(a.videoId, QStringLiteral("clip"));
        EXPECT_EQ(b.videoId, QStringLiteral("clip"));
        EXPECT_EQ(a.filename, first.filename);
        EXPECT_EQ(b.filename, second.filename);
        EXPECT_EQ(a.url, g_server->url(QStringLiteral("clip.mp4")));
        EXPECT_EQ(b.url, g_server->url(QStringLiteral("other/clip.mp4")));
        EXPECT_EQ(b.sha256, FileDigest::sha256Hex(second.fileURL->toLocalFile()));
    }
}

// A page whose title holds line breaks, each line shaped like a field the probe reads after it:
// the real engine prints the title on one line, so the creator and the date stay the engine's.
TEST_F(QueueDownloadE2ETest, APageTitleWithLineBreaksSetsNoOtherField)
{
    QFile page(g_server->servedPath(QStringLiteral("crafted.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(R"(<html><head><meta property="og:title" )"
               R"(content="Clip&#10;-2+3+cmd|calc&#10;-2+3+cmd|calc&#10;=cmd|calc&#10;2001-01-01">)"
               R"(<meta property="og:video" content="clip.mp4"><title>x</title></head></html>)");
    page.close();

    const QueueItem &item = waitFinished(enqueue(QStringLiteral("crafted.html"), QualityChoice::Highest));
    ASSERT_EQ(item.state, DownloadState::complete()) << item.statusMessage.toStdString();
    const QStringList rows = dataRows(library().log().csvPath());
    ASSERT_EQ(rows.size(), 1);
    const LoggedRow logged = CSVLogger::parseRow(rows.first());
    ASSERT_EQ(logged.fieldCount, CSVLogger::columnCount);
    const LogRow &row = logged.row;
    for (const QString &value : {row.handle, row.displayName, row.uploadDate})
        EXPECT_FALSE(value.contains(QStringLiteral("cmd"))) << rows.first().toStdString();
    EXPECT_NE(row.uploadDate, QStringLiteral("2001-01-01"));
    EXPECT_TRUE(row.title.startsWith(QStringLiteral("Clip -2+3+cmd|calc")))
        << rows.first().toStdString();
    EXPECT_FALSE(item.filename.contains(QStringLiteral("2001-01-01"))) << item.filename.toStdString();
}

TEST_F(QueueDownloadE2ETest, MissingAddressFailsWithARecordAndNoRow)
{
    const QueueItem &item = waitFinished(enqueue(QStringLiteral("missing.mp4"), QualityChoice::Default));

    EXPECT_EQ(item.state,
              DownloadState::error(QStringLiteral("couldn't connect. check the URL, or try the help/faq for more info.")));
    EXPECT_EQ(item.statusMessage, QStringLiteral("Metadata fetch failed"));
    const QList<FailedDownload> failed = FailedDownloadStore::load();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().url, g_server->url(QStringLiteral("missing.mp4")));
    EXPECT_EQ(failed.first().error, QStringLiteral("Metadata fetch failed"));
    EXPECT_TRUE(dataRows(library().log().csvPath()).isEmpty());
    EXPECT_TRUE(dataRows(CSVLogger::masterLogPath()).isEmpty());
    // A notice would come from the item's pipeline, which has ended once the queue is idle.
    ASSERT_TRUE(waitFor([this] { return !m_queue.currentItemId(); }));
    drainSharedPool();
    EXPECT_EQ(m_completions->count(), 0);
}

TEST_F(QueueDownloadE2ETest, CancelDuringADownloadStartsTheNextAndLeavesNoStrayFile)
{
    const QUuid slow = enqueue(QStringLiteral("slow/slowclip.mp4"), QualityChoice::Highest);
    const QUuid next = enqueue(QStringLiteral("clip.mp4"), QualityChoice::Highest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_queue.item(slow)->progress > 0; }, 60000))
        << m_queue.item(slow)->statusMessage.toStdString();
    ASSERT_EQ(m_queue.item(slow)->state, DownloadState::downloading());

    m_queue.cancelCurrent();
    EXPECT_EQ(m_queue.item(slow)->state, DownloadState::error(QStringLiteral("Cancelled")));
    EXPECT_EQ(m_queue.item(slow)->statusMessage, QStringLiteral("Cancelled"));
    EXPECT_EQ(m_queue.currentItemId(), next);

    const QueueItem &finished = waitFinished(next);
    EXPECT_EQ(finished.state, DownloadState::complete());
    // The stopped engine's partial files go once it has ended.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return libraryEntries() == QSet<QString>({QStringLiteral("_library"), finished.filename}); }, kEventLimitMs))
        << libraryEntries().values().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(m_queue.item(slow)->state, DownloadState::error(QStringLiteral("Cancelled")));
    EXPECT_TRUE(FailedDownloadStore::load().isEmpty());
    EXPECT_EQ(dataRows(library().log().csvPath()).size(), 1);
}

TEST_F(QueueDownloadE2ETest, WatchdogStopsAHungEngine)
{
    // An engine that never answers, in the tool folder where the application keeps its own.
    QDir().mkpath(BinaryManager::binDir());
    const QString engine = writeFile(BinaryManager::managedYtdlpPath(), "#!/bin/sh\nexec sleep 60\n");
    QFile::setPermissions(engine, QFile::permissions(engine) | QFile::ExeOwner);
    m_queue.setWatchdogLimit(std::chrono::seconds(1));

    const QUuid id = enqueue(QStringLiteral("clip.mp4"), QualityChoice::Default);
    // The pipeline ends once the stopped probe has failed in its own way.
    ASSERT_TRUE(waitFor([&] { return m_queue.item(id)->state.isError() && !m_queue.currentItemId(); }));
    const QueueItem &item = *m_queue.item(id);

    // Only the watchdog ends an item so: an engine that ended by itself would fail otherwise.
    EXPECT_EQ(item.state, DownloadState::error(QStringLiteral("download timed out — try again")));
    EXPECT_EQ(item.statusMessage, QStringLiteral("timed out after 15 minutes"));
    EXPECT_EQ(item.progress, 0);
    // The row keeps saying why the download stopped; the address is kept for a retry.
    const QList<FailedDownload> failed = FailedDownloadStore::load();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().error, QStringLiteral("Metadata fetch failed"));
}

TEST_F(QueueDownloadE2ETest, AFeedEntryIsKnownByItsOwnAddressAndItsListedTitle)
{
    const QString title = QStringLiteral("Red clip from the feed, with a title longer than a row");
    const QByteArray feed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Clips</title>"
        "<item><title>" + title.toUtf8() + "</title><guid>red-clip</guid><enclosure url=\""
        + g_server->url(QStringLiteral("clip.mp4")).toUtf8()
        + "\" type=\"video/mp4\"/></item><item><title>Second</title><guid>second</guid>"
          "<enclosure url=\"" + g_server->url(QStringLiteral("tone.m4a")).toUtf8()
        + "\" type=\"audio/mp4\"/></item></channel></rss>\n";
    writeFile(g_server->servedPath(QStringLiteral("feed.xml")), feed);

    auto listing = PlaylistProbe::check(BinaryManager::resolvedYtdlpPath(), g_server->url(QStringLiteral("feed.xml")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listing.isFinished(); }, 120000));
    const auto entries = listing.result();
    ASSERT_TRUE(entries && entries->size() == 2);
    const PlaylistItem entry = entries->first();
    ASSERT_EQ(entry.title, title);
    // The engine hands the entry to itself with data in the address.
    ASSERT_TRUE(entry.url.contains(QStringLiteral("#__youtubedl_smuggle"))) << entry.url.toStdString();

    const QueueItem &item = waitFinished(enqueueEntry(entry));
    expectLoggedAndTagged(item, QStringLiteral("clip.mp4"), QStringLiteral("red-clip"));

    EXPECT_EQ(CSVLogger::parseRow(dataRows(library().log().csvPath()).first()).row.title, title);
    EXPECT_EQ(item.title, title.left(40));
    EXPECT_EQ(item.fullTitle, title);
    EXPECT_EQ(QueueDisplay::attributionText(item),
              QStringLiteral("Source: ") + title + QStringLiteral("\nURL: ") + g_server->url(QStringLiteral("clip.mp4")));
}

// A page with several videos lists them all as entries of the page itself: the entries picked
// download their own videos, not the page's first video once per entry.
TEST_F(QueueDownloadE2ETest, EachPickedEntryOfAPageWithSeveralVideosDownloadsItsOwnVideo)
{
    writeFile(g_server->servedPath(QStringLiteral("three.html")),
              "<html><head><title>Three clips</title></head><body>"
              "<video src=\"clip.mp4\"></video><video src=\"fingerprinted.mp4\"></video>"
              "<video src=\"slowclip.mp4\"></video></body></html>\n");
    auto listing = PlaylistProbe::check(BinaryManager::resolvedYtdlpPath(), g_server->url(QStringLiteral("three.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listing.isFinished(); }, 120000));
    const auto entries = listing.result();
    ASSERT_TRUE(entries && entries->size() == 3);

    // Entry 1 unticked, entries 2 and 3 queued, as the playlist sheet queues them.
    QList<QUuid> ids;
    for (const PlaylistItem &entry : entries->mid(1))
        ids.append(enqueueEntry(entry));
    const QueueItem second = waitFinished(ids.at(0));
    const QueueItem third = waitFinished(ids.at(1));
    ASSERT_EQ(second.state, DownloadState::complete());
    ASSERT_EQ(third.state, DownloadState::complete());
    EXPECT_EQ(libraryEntries(), QSet<QString>({QStringLiteral("_library"), second.filename, third.filename}));
    EXPECT_EQ(videoPacketDigest(second.fileURL->toLocalFile()),
              videoPacketDigest(g_server->servedPath(QStringLiteral("fingerprinted.mp4"))));
    EXPECT_EQ(videoPacketDigest(third.fileURL->toLocalFile()),
              videoPacketDigest(g_server->servedPath(QStringLiteral("slowclip.mp4"))));

    const QStringList rows = dataRows(library().log().csvPath());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(CSVLogger::parseRow(rows.at(0)).row.url, g_server->url(QStringLiteral("fingerprinted.mp4")));
    EXPECT_EQ(CSVLogger::parseRow(rows.at(1)).row.url, g_server->url(QStringLiteral("slowclip.mp4")));
}

// The real engine, copied into the tool folder and pinned, then changed: neither the playlist
// check nor the download runs it, and the row says why.
TEST_F(QueueDownloadE2ETest, AManagedEngineThatFailsItsPinNeverRuns)
{
    QDir().mkpath(BinaryManager::binDir());
    const QString engine = BinaryManager::managedYtdlpPath();
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/yt-dlp"), engine));
    QFile::setPermissions(engine, QFile::permissions(engine) | QFile::ExeOwner);
    ASSERT_TRUE(BinaryManager::verifyIntegrity(QStringLiteral("yt-dlp")));
    ASSERT_TRUE(QFile::exists(BinaryManager::pinPath(QStringLiteral("yt-dlp"))));

    // The change leaves a mark wherever the engine runs.
    const QString mark = homePath(QStringLiteral("engine-ran"));
    QByteArray script = readFile(engine);
    script.insert(script.indexOf('\n') + 1, "open(" + QByteArray("'") + QFile::encodeName(mark) + "', 'a').write('ran')\n");
    writeFile(engine, script);
    int status = -1;
    runTool(engine, {QStringLiteral("--version")}, &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(QFile::remove(mark)) << "the changed engine leaves no mark";

    auto listing = PlaylistProbe::check(BinaryManager::resolvedYtdlpPath(), g_server->url(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listing.isFinished(); }, 120000));
    EXPECT_FALSE(listing.result());
    EXPECT_FALSE(QFile::exists(mark));

    const QueueItem &item = waitFinished(enqueue(QStringLiteral("clip.mp4"), QualityChoice::Highest));
    EXPECT_EQ(item.state, DownloadState::error(QStringLiteral("yt-dlp is damaged — try reinstalling")));
    EXPECT_FALSE(QFile::exists(mark));
    EXPECT_TRUE(m_queue.integrityFailed());
    EXPECT_TRUE(dataRows(library().log().csvPath()).isEmpty());
}

// A library of pages whose ids collide: two pages give "clip", an audio page gives "tone", and an
// unlogged "Cornerstone drums.mp3" holds "tone" inside a word. Every row action of the history
// list and the music tag sheet must touch only the row's own file.
TEST_F(QueueDownloadE2ETest, HistoryRowsOfCollidingIdsActOnlyOnTheirOwnFiles)
{
    const auto libraryPath = [this](const QString &name) { return QDir(library().folder()).filePath(name); };
    QDir().mkpath(g_server->servedPath(QStringLiteral("bars")));
    QFile::remove(g_server->servedPath(QStringLiteral("bars/clip.mp4")));
    ASSERT_TRUE(QFile::copy(g_server->servedPath(QStringLiteral("clip.mp4")), g_server->servedPath(QStringLiteral("bars/clip.mp4"))));
    {
        // The engine dates a direct file by its Last-Modified header: another day, another name.
        QFile bars(g_server->servedPath(QStringLiteral("bars/clip.mp4")));
        ASSERT_TRUE(bars.open(QIODevice::ReadWrite));
        ASSERT_TRUE(bars.setFileTime(QDateTime(QDate(2019, 3, 4), QTime(12, 0), Qt::UTC),
                                     QFileDevice::FileModificationTime));
    }
    const QString harbour = waitFinished(enqueue(QStringLiteral("clip.mp4"), QualityChoice::Highest)).filename;
    const QString bars = waitFinished(enqueue(QStringLiteral("bars/clip.mp4"), QualityChoice::Highest)).filename;
    const QString song = waitFinished(enqueue(QStringLiteral("tone.m4a"), QualityChoice::AudioOnly, AudioFormat::Mp3)).filename;
    ASSERT_FALSE(harbour.isEmpty());
    ASSERT_NE(harbour, bars);
    ASSERT_TRUE(song.endsWith(QStringLiteral(".mp3"))) << song.toStdString();
    // An unlogged file that holds "tone" inside a word, made from the same audio.
    ASSERT_TRUE(QFile::copy(libraryPath(song), libraryPath(QStringLiteral("Cornerstone drums.mp3"))));
    const QString drumsDigest = FileDigest::sha256Hex(libraryPath(QStringLiteral("Cornerstone drums.mp3")));
    // The harbour clip and the song leave the library.
    ASSERT_TRUE(QFile::rename(libraryPath(harbour), homePath(QStringLiteral("harbour.mp4"))));
    ASSERT_TRUE(QFile::rename(libraryPath(song), homePath(QStringLiteral("song.mp3"))));

    library().reloadEntries();
    LibraryWatcher watcher(library());
    HistoryTabPresenter tab(HandedServices::over(library(), watcher), new HistoryListModel(library()));
    HistoryListModel &list = *tab.list();
    tab.onShown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.filesReady() && list.entries().size() == 3; }, kEventLimitMs));
    const auto entryNamed = [&list](const QString &name) {
        for (const HistoryEntry &entry : list.entries()) {
            if (entry.filename == name)
                return entry;
        }
        ADD_FAILURE() << "no row for " << name.toStdString();
        return HistoryEntry{};
    };
    const HistoryEntry harbourRow = entryNamed(harbour);
    const HistoryEntry barsRow = entryNamed(bars);
    const HistoryEntry songRow = entryNamed(song);
    EXPECT_EQ(harbourRow.videoId, QStringLiteral("clip"));
    EXPECT_EQ(barsRow.videoId, QStringLiteral("clip"));
    EXPECT_EQ(songRow.videoId, QStringLiteral("tone"));

    // The moved rows have no file: Copy File Path, Show in Folder, the drag and the clean copy
    // have nothing to act on; the other "clip" keeps its own file.
    EXPECT_FALSE(list.rowFile(harbourRow));
    EXPECT_FALSE(list.rowFile(songRow));
    EXPECT_EQ(list.rowFile(barsRow), libraryPath(bars));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    tab.copyFilePath(harbourRow);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(tab.showInFolder(harbourRow));
    EXPECT_FALSE(FilmIconDragView::fileDragData(list.rowFile(harbourRow).value_or(QString())));
    tab.copyFilePath(barsRow);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), libraryPath(bars));
    EXPECT_NE(list.thumbnailKey(harbourRow), list.thumbnailKey(barsRow));

    // Generate Proxy on the moved row fails at once and makes no proxy of the other clip.
    tab.proxies()->generateProxy(harbourRow.id, list.rowFile(harbourRow), QStringLiteral("draft"),
                                 ProxyQueueManager::Format::VideoLow);
    EXPECT_TRUE(tab.proxies()->failed(harbourRow.id));
    EXPECT_FALSE(QDir(libraryPath(QStringLiteral("_proxies"))).exists());

    // Re-download: one of three files is still there.
    for (const HistoryEntry &entry : list.entries())
        list.setChecked(entry.id, true);
    const RedownloadPlan::Plan plan =
        RedownloadPlan::prepare(list.checkedEntries(), [&list](const HistoryEntry &entry) { return list.rowFile(entry).has_value(); });
    EXPECT_EQ(plan.existingItems.size(), 1);
    EXPECT_EQ(plan.newItems.size(), 2);

    // The song's music tag sheet, as the row opens it, writing a title; its status at the end.
    const auto writeSongTitle = [&] {
        MusicTagSheet sheet(songRow, list.resolvedFile(songRow.id), library().folder(), list.loggedNames(), library().log());
        sheet.titleField()->setText(QStringLiteral("Night song by the sea"));
        Q_EMIT sheet.titleField()->textEdited(sheet.titleField()->text());
        QSignalSpy finished(sheet.presenter(), &MusicTagSheetPresenter::writeFinished);
        sheet.writeButton()->click();
        EXPECT_TRUE(finished.count() == 1 || finished.wait(kEventLimitMs));
        return sheet.presenter()->writeStatus();
    };
    // The music tag sheet of the song writes nothing while its file is away: not into the drums.
    EXPECT_EQ(writeSongTitle(), QStringLiteral("file not found"));
    EXPECT_EQ(FileDigest::sha256Hex(libraryPath(QStringLiteral("Cornerstone drums.mp3"))), drumsDigest);

    // Back under a name the user chose, still holding its id: found, and the tags go there.
    const QString renamed = libraryPath(QStringLiteral("Night song - tone - final.mp3"));
    ASSERT_TRUE(QFile::rename(homePath(QStringLiteral("song.mp3")), renamed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.fileFor(songRow.id).has_value(); }, kEventLimitMs));
    EXPECT_EQ(list.rowFile(songRow), renamed);
    EXPECT_EQ(writeSongTitle(), QStringLiteral("done"));
    EXPECT_EQ(FileDigest::sha256Hex(libraryPath(QStringLiteral("Cornerstone drums.mp3"))), drumsDigest);
    EXPECT_FALSE(QFile::exists(libraryPath(harbour)));
}
