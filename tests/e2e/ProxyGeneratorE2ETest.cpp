/*
 * Makes proxies and clean copies with the real ffmpeg from short generated clips, then probes the
 * results. A source goes from the fixture's library folder through the generator into its
 * "_proxies" subfolder, and the events logged under the run's operation id tell which steps it
 * reached. Stopped, failing and cancelled runs are checked for what they leave on disk as much as
 * for their result. The clean copy tests build on the same fixture, and the last test drives the
 * generator through the object that serves the history rows.
 */
#include "WaitFor.h"
#include "MediaToolTest.h"

#include "core/base/DiagnosticsManager.h"
#include "core/history/CleanCopy.h"
#include "core/history/ProxyQueueManager.h"
#include "core/tools/ProcessRunner.h"
#include "ui/history/CleanExport.h"
#include "ui/history/HistoryProxies.h"
#include "ui/widgets/FileDialogs.h"

#include <QJsonArray>

namespace {

using ProxyQueueManager::Format;

class ProxyGeneratorE2ETest : public MediaToolTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it may skip the test. A skip there only returns from
        // the base method, hence the check that follows.
        MediaToolTest::SetUp();
        if (IsSkipped())
            return;
        library = homePath(QStringLiteral("lib"));
        // The cache is static and outlives a test, so it is emptied to keep an earlier test's
        // encoder choice from deciding this one's.
        ProxyQueueManager::clearEncoderCacheForTesting();
    }

    // An H.264/AAC clip, 1280x720 unless asked otherwise, carrying a provenance comment.
    QString taggedClip(const QString &name, int seconds = 2, const QString &size = QStringLiteral("1280x720"))
    {
        // The test source delivers RGB, for which libx264 would otherwise choose a format without
        // chroma subsampling; yuv420p makes the clip an ordinary one. The comment gives the proxy
        // and clean copy tests a source mark to follow.
        return generate(QDir(library).filePath(name),
                        lavfi(QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size).arg(seconds))
                            + lavfi(QStringLiteral("sine=frequency=440:duration=%1").arg(seconds))
                            + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"),
                                          QStringLiteral("-metadata"), QStringLiteral("comment=crvt-src:https://example.org/clip")});
    }

    QString audioFile(const QString &name)
    {
        return generate(QDir(library).filePath(name), lavfi(QStringLiteral("sine=frequency=440:duration=2")));
    }

    // Returns the first stream of the given type, or an empty object if there is none, which is
    // how a proxy is shown to have no video.
    QJsonObject stream(const QString &path, const QString &type)
    {
        for (const QJsonValue &value : probe(path)[QStringLiteral("streams")].toArray()) {
            if (value[QStringLiteral("codec_type")].toString() == type)
                return value.toObject();
        }
        return {};
    }

    // The diagnostics manager is shared by all tests, so its recent events are filtered by
    // operation id. Each run needs an operation of its own for this to tell runs apart.
    QStringList proxyMessages(const QString &operationId)
    {
        QStringList seen;
        for (const DiagnosticsEventMemory &event : DiagnosticsManager::shared().recentEvents()) {
            if (event.persisted.operationID == operationId)
                seen << event.persisted.message;
        }
        return seen;
    }

    // Folder of the source files; the generator is given the same folder and puts its proxies
    // below it.
    QString library;
};

TEST_F(ProxyGeneratorE2ETest, EveryFormatMakesItsProxyWithRisingProgress)
{
    const QString clip = taggedClip(QStringLiteral("Clip.mov"));
    // The extra dot checks that only the last suffix is cut: "Song.v2.m4a" becomes
    // "Song.v2_proxy_draft.mp3".
    const QString song = audioFile(QStringLiteral("Song.v2.m4a"));
    struct Case
    {
        QString source;
        Format format;
        const char *tier;
        const char *file;
        const char *codec;
        int height; // video lines; 0 for audio
    };
    // The tier supplies the word in the file name, while the format decides codec and height:
    // AudioStandard with the tier "draft" gives a name ending in "_proxy_draft.mp3". The source
    // has 720 lines, so VideoHigh scales it up to 1080.
    const Case cases[] = {
        {clip, Format::VideoHigh, "high", "Clip_proxy_high.mp4", "h264", 1080},
        {clip, Format::VideoDefault, "standard", "Clip_proxy_standard.mp4", "h264", 720},
        {clip, Format::VideoLow, "draft", "Clip_proxy_draft.mp4", "h264", 480},
        {clip, Format::AudioHigh, "high", "Clip_proxy_high.flac", "flac", 0},
        {song, Format::AudioStandard, "draft", "Song.v2_proxy_draft.mp3", "mp3", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // A new operation for each case, so the messages checked at the end of the loop belong to
        // this run alone.
        const auto operation = DiagnosticsManager::shared().beginOperation(DiagnosticsCategory::Proxy, QStringLiteral("proxy test"));
        QList<double> fractions;
        int refs = 0;
        const std::optional<QString> made = await(ProxyQueueManager::generate(
            c.source, library, QLatin1String(c.tier), c.format, operation,
            [&fractions](double fraction) { fractions << fraction; }, [&refs](ProcessRunner *) { ++refs; }));
        const QString expected = QDir(library).filePath(QStringLiteral("_proxies/") + QLatin1String(c.file));
        // An assertion and not an expectation, since everything below probes this path.
        ASSERT_EQ(made, expected);
        EXPECT_EQ(refs, 1);
        const QJsonObject main = stream(expected, c.height ? QStringLiteral("video") : QStringLiteral("audio"));
        EXPECT_EQ(main[QStringLiteral("codec_name")].toString(), QLatin1String(c.codec));
        if (c.height) {
            EXPECT_EQ(main[QStringLiteral("height")].toInt(), c.height);
            // At 480 lines the exact width would be 480 * 1280 / 720 = 853.33. It has to be
            // rounded to an even number, which H.264 with 4:2:0 colour requires.
            EXPECT_EQ(main[QStringLiteral("width")].toInt() % 2, 0);
            EXPECT_EQ(stream(expected, QStringLiteral("audio"))[QStringLiteral("codec_name")].toString(), QStringLiteral("aac"));
        } else {
            // The FLAC proxy is made from a clip that has a picture, so the video stream must have
            // been left out on purpose.
            EXPECT_TRUE(stream(expected, QStringLiteral("video")).isEmpty());
        }
        ASSERT_FALSE(fractions.isEmpty());
        for (qsizetype n = 0; n < fractions.size(); ++n) {
            EXPECT_LE(fractions.at(n), 1.0);
            if (n > 0) {
                // Equal neighbours are allowed; progress may pause but must not fall back.
                EXPECT_GE(fractions.at(n), fractions.at(n - 1));
            }
        }
        QStringList messages = proxyMessages(operation->id());
        EXPECT_TRUE(messages.contains(QStringLiteral("proxy ffmpeg prepared")));
        EXPECT_TRUE(messages.contains(QStringLiteral("proxy ffmpeg completed")));
        // An encoder is chosen only for video, so the message must be present for the three video
        // cases and absent for the two audio ones.
        EXPECT_EQ(messages.contains(QStringLiteral("selected proxy video encoder")), c.height > 0);
    }
    // One file per case and nothing else; a hidden working file left behind would make it 6.
    EXPECT_EQ(QDir(library + QStringLiteral("/_proxies")).entryList(QDir::Files | QDir::Hidden).size(), 5);
    // Four and not five: the proxy of "Song.v2.m4a" lies in the same folder but belongs to another
    // source.
    EXPECT_EQ(ProxyQueueManager::findExistingProxies(clip, library).size(), 4);
}

TEST_F(ProxyGeneratorE2ETest, WithoutProgressHandlerTheRunStillEnds)
{
    const QString clip = taggedClip(QStringLiteral("Quiet.mp4"));
    // No operation, no progress handler and no process callback: the generator has to cope with
    // all three being empty and still finish.
    const std::optional<QString> made =
        await(ProxyQueueManager::generate(clip, library, QStringLiteral("draft"), Format::VideoLow, nullptr, {}, {}));
    ASSERT_TRUE(made);
    EXPECT_EQ(stream(*made, QStringLiteral("video"))[QStringLiteral("height")].toInt(), 480);
    // The provenance comment is carried over into the proxy.
    EXPECT_TRUE(formatTags(*made)[QStringLiteral("comment")].toString().startsWith(QStringLiteral("crvt-src:")));
}

TEST_F(ProxyGeneratorE2ETest, TerminateAllEndsARunWithoutAListedFile)
{
    // Twenty seconds at 320x180 are quick to generate but slow to scale up to 1080 lines, which
    // leaves time to stop the run while it works.
    const QString clip = taggedClip(QStringLiteral("Long.mov"), 20, QStringLiteral("320x180"));
    const auto operation = DiagnosticsManager::shared().beginOperation(DiagnosticsCategory::Proxy, QStringLiteral("proxy test"));
    bool progressed = false;
    QFuture<std::optional<QString>> job = ProxyQueueManager::generate(
        clip, library, QStringLiteral("high"), Format::VideoHigh, operation, [&progressed](double) { progressed = true; }, {});
    // The first progress value shows that ffmpeg is at work. Waiting also for the end of the job
    // avoids sitting out the minute if it fails early, and the next check then reports it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progressed || job.isFinished(); }, 60000));
    ASSERT_FALSE(job.isFinished()) << "the run ended before it could be stopped";
    ProxyQueueManager::terminateAll();
    // A stopped run gives an empty result, and the job must finish for this to return at all. Only
    // then is the folder checked, so a partial file has had its chance to be removed.
    EXPECT_FALSE(await(job));
    EXPECT_TRUE(ProxyQueueManager::findExistingProxies(clip, library).isEmpty());
    EXPECT_TRUE(QDir(library + QStringLiteral("/_proxies")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(proxyMessages(operation->id()).contains(QStringLiteral("proxy ffmpeg exited nonzero")));
}

TEST_F(ProxyGeneratorE2ETest, AFailingRunKeepsTheEarlierProxy)
{
    // Not a media file: the media processor fails, and the proxy made before stays whole.
    const QString broken = writeFile(QStringLiteral("lib/Clip.mov"), "not a movie");
    // This is the very name the run below aims at: source "Clip", tier "draft", and MP3 for
    // AudioStandard. Writing straight to the target would destroy it.
    const QString earlier = writeFile(QStringLiteral("lib/_proxies/Clip_proxy_draft.mp3"), "earlier proxy");
    const auto operation = DiagnosticsManager::shared().beginOperation(DiagnosticsCategory::Proxy, QStringLiteral("proxy test"));
    EXPECT_FALSE(await(ProxyQueueManager::generate(broken, library, QStringLiteral("draft"), Format::AudioStandard, operation,
                                                   [](double) {}, {})));
    EXPECT_EQ(readFile(earlier), QByteArray("earlier proxy"));
    // The list must hold the earlier proxy alone, so the failed run may not leave a working file
    // either.
    EXPECT_EQ(QDir(library + QStringLiteral("/_proxies")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Clip_proxy_draft.mp3")});
    EXPECT_TRUE(proxyMessages(operation->id()).contains(QStringLiteral("proxy ffmpeg exited nonzero")));
}

} // namespace

namespace {

// Takes over the library folder, the clip makers and the skip handling, and adds only a way to
// search a file's metadata as text.
class CleanCopyE2ETest : public ProxyGeneratorE2ETest
{
protected:
    // The media processor's dump of the file's metadata.
    QString metadataDump(const QString &path)
    {
        // The dump is text with one key and value per line, so a search for "crvt-src:" finds the
        // mark under any key in it and not just under "comment".
        QProcess process;
        process.start(ffmpeg, {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("ffmetadata"), QStringLiteral("-")});
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};

TEST_F(CleanCopyE2ETest, TheCopyHoldsNoProvenanceAndAFailedCopyKeepsTheOldFile)
{
    const QString clip = taggedClip(QStringLiteral("Clip.mp4"));
    // Shows that the source carries the mark; without this, its absence from the copy would prove
    // nothing.
    ASSERT_TRUE(metadataDump(clip).contains(QStringLiteral("crvt-src:")));
    const QString song = generate(QDir(library).filePath(QStringLiteral("Song.mp3")),
                                  lavfi(QStringLiteral("sine=frequency=440:duration=2"))
                                      + QStringList{QStringLiteral("-metadata"), QStringLiteral("comment=crvt-src:https://example.org/song")});

    for (const QString &source : {clip, song}) {
        const QString copy = homePath(QStringLiteral("out/") + CleanCopy::proposedName(source));
        QDir().mkpath(homePath(QStringLiteral("out")));
        ASSERT_TRUE(await(CleanCopy::write(source, copy))) << source.toStdString();
        EXPECT_FALSE(metadataDump(copy).contains(QStringLiteral("crvt-src:"))) << source.toStdString();
        // Removing the metadata must not cost a stream: the video keeps picture and sound, the
        // song its audio.
        EXPECT_EQ(probe(copy)[QStringLiteral("streams")].toArray().size(), probe(source)[QStringLiteral("streams")].toArray().size());
    }

    // A container that the media processor cannot pick from the name: the file stays as it was.
    const QString kept = writeFile(QStringLiteral("out/keep.notacontainer"), "the user's file");
    EXPECT_FALSE(await(CleanCopy::write(clip, kept)));
    EXPECT_EQ(readFile(kept), QByteArray("the user's file"));
    // Two clean copies and the kept file make 3; a leftover of the failed copy would make 4.
    EXPECT_EQ(QDir(homePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

} // namespace

namespace {

TEST_F(CleanCopyE2ETest, TheSaveDialogChoosesWhereTheCopyGoes)
{
    const QString clip = taggedClip(QStringLiteral("Clip.mp4"));
    const QString copy = homePath(QStringLiteral("out/Clip_clean.mp4"));
    QDir().mkpath(homePath(QStringLiteral("out")));

    // The answer has to be set before each export, because the dialog is asked during the call. An
    // empty answer stands for a cancelled dialog.
    FileDialogs::setNextAnswerForTesting(std::nullopt); // cancelled: nothing is made
    HistoryCleanExport::cleanExportFile(clip, nullptr);
    drainSharedPool(); // a copy would have been written by now
    EXPECT_TRUE(QDir(homePath(QStringLiteral("out"))).isEmpty());

    FileDialogs::setNextAnswerForTesting(copy);
    HistoryCleanExport::cleanExportFile(clip, nullptr);
    // The export gives the test nothing to wait on, so the file's appearance is polled. This path
    // is the dialog's answer, so finding the copy here shows that the answer was followed.
    ASSERT_TRUE(QTest::qWaitFor([&copy] { return QFileInfo::exists(copy); }, 60000));
    EXPECT_FALSE(metadataDump(copy).contains(QStringLiteral("crvt-src:")));
}

} // namespace

namespace {

TEST_F(ProxyGeneratorE2ETest, ARowJobRunsTheRealGeneratorIntoTheLibrary)
{
    const QString clip = taggedClip(QStringLiteral("Row.mov"));
    HistoryProxies proxies(DiagnosticsManager::shared());
    proxies.setLibraryFolder([this] { return library; });
    const QUuid id = QUuid::createUuid();
    QList<double> seen;
    // Each change is sampled, and only while the row has a progress value, so the list holds the
    // values a row could have shown during the run.
    QObject::connect(&proxies, &HistoryProxies::changed, &proxies, [&proxies, &seen, id] {
        if (const std::optional<double> progress = proxies.progress(id))
            seen << *progress;
    });
    proxies.generateProxy(id, clip, QStringLiteral("draft"), Format::VideoLow);
    // Checked without running the event loop in between: the row has to show progress from the
    // moment the job is asked for.
    EXPECT_TRUE(proxies.progress(id));
    // Waits for either outcome, so a failed job is reported at once by the checks below and not
    // after a minute.
    ASSERT_TRUE(QTest::qWaitFor([&] { return proxies.successFile(id) || proxies.failed(id); }, 60000));
    const QString made = QDir(library).filePath(QStringLiteral("_proxies/Row_proxy_draft.mp4"));
    EXPECT_EQ(proxies.successFile(id), made);
    EXPECT_EQ(proxies.badges(id), QStringList{made});
    // Once the job has ended, the row must no longer hold a process; the finished proxy appears
    // both as the success file and as the row's only badge.
    EXPECT_FALSE(proxies.hasProcess(id));
    // One value could be just the starting one; a second shows that updates from the running job
    // reached the row.
    EXPECT_GT(seen.size(), 1);
}

} // namespace
