/*
 * Drives the ffmpeg pass that follows a download: it either copies the file with provenance tags
 * or re-encodes it to H.264, then puts the output in the library. The first test compares pure
 * path and argument functions; the fixture tests run the real ffmpeg on small clips, or shell
 * scripts that play a failing, slow or silent processor. A run starts from a Request, is awaited
 * through settle(), and is judged by its Result, the files left in the lib folder, the recorded
 * item changes and the logged events. A pass that fails must still leave the download as it was.
 */
#include "WaitFor.h"
#include "StepFixture.h"

#include "core/download/MediaProcessorPass.h"
#include "core/media/FileReplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using MediaProcessorPass::Kind;
using MediaProcessorPass::Outcome;

namespace {

const QString page = QStringLiteral("https://video.example.org/watch/abc");

} // namespace

TEST(MediaProcessorArguments, ReencodeAndTagCommandLines)
{
    // Both command lines carry the same two tags, the page address in comment and the video id in
    // description, behind one prefix.
    const QStringList tags{QStringLiteral("-metadata"), QStringLiteral("comment=crvt-src:") + page, QStringLiteral("-metadata"),
                           QStringLiteral("description=crvt-src:abc")};
    // -y keeps ffmpeg from stopping to ask when the output already exists, and -progress pipe:1
    // sends the key=value lines from which the progress is read.
    EXPECT_EQ(MediaProcessorPass::reencodeArguments(QStringLiteral("/l/a.webm"), page, QStringLiteral("abc")),
              QStringList({QStringLiteral("-i"), QStringLiteral("/l/a.webm"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("fast"), QStringLiteral("-crf"), QStringLiteral("18"),
                           QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("192k"), QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("48000")})
                  + tags + QStringList({QStringLiteral("-progress"), QStringLiteral("pipe:1"), QStringLiteral("-y"), QStringLiteral("/l/a_h264.mp4")}));
    // Copying the streams changes only the container and the tags, so no quality is lost; as the
    // last argument says it is not audio, the mkv goes to an mp4 name.
    EXPECT_EQ(MediaProcessorPass::tagArguments(QStringLiteral("/l/a.mkv"), page, QStringLiteral("abc"), false),
              QStringList({QStringLiteral("-i"), QStringLiteral("/l/a.mkv"), QStringLiteral("-c"), QStringLiteral("copy")}) + tags
                  + QStringList({QStringLiteral("-y"), QStringLiteral("/l/a.mkv.crvt_tmp.mp4")}));

    struct Case
    {
        const char *path;
        bool audio;
        const char *temporary;
        const char *reencoded;
    };
    // A video's temporary file ends in .mp4 whatever its source, while audio keeps its own suffix.
    // Only the last suffix goes: "x [id].b.webm" gives "x [id].b_h264.mp4", and the dot in the
    // folder v.d is not taken for one.
    const Case cases[] = {
        {"/l/a.mp4", false, "/l/a.mp4.crvt_tmp.mp4", "/l/a_h264.mp4"},
        {"/l/a.m4a", true, "/l/a.m4a.crvt_tmp.m4a", "/l/a_h264.mp4"},
        {"/l/a.opus", true, "/l/a.opus.crvt_tmp.opus", "/l/a_h264.mp4"},
        {"/l/x [id].b.webm", false, "/l/x [id].b.webm.crvt_tmp.mp4", "/l/x [id].b_h264.mp4"},
        {"/l/v.d/a", false, "/l/v.d/a.crvt_tmp.mp4", "/l/v.d/a_h264.mp4"},
    };
    for (const Case &c : cases) {
        // The final name is the re-encode name without its marker: /l/a_h264.mp4 stands for
        // /l/a.mp4.
        EXPECT_EQ(MediaProcessorPass::mp4Path(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.reencoded).replace(QLatin1String("_h264"), QString()))
            << c.path;
        EXPECT_EQ(MediaProcessorPass::temporaryPath(QString::fromUtf8(c.path), c.audio),
                  QString::fromUtf8(c.temporary))
            << c.path;
        EXPECT_EQ(MediaProcessorPass::reencodePath(QString::fromUtf8(c.path)), QString::fromUtf8(c.reencoded))
            << c.path;
    }
}

class MediaProcessorPassTest : public StepTest
{
protected:
    // Waits for the end of the pass before the local runner is destroyed; a runner that goes away
    // earlier would cancel it. The id and page set here are the ones expectTagged() looks for.
    MediaProcessorPass::Result pass(const QString &ffmpeg, const QString &path,
                                    QualityChoice quality, bool isAudio = false,
                                    double duration = 1)
    {
        MediaProcessorPass::Request request;
        request.ffmpegPath = ffmpeg;
        request.path = path;
        request.quality = quality;
        request.videoId = QStringLiteral("abc");
        request.duration = duration;
        request.isAudio = isAudio;
        request.provenanceAddress = page;
        ProcessRunner runner;
        return settle(MediaProcessorPass::run(&runner, request, context()));
    }

    // What ffprobe shows of a passed file: its first stream's codec and both provenance tags.
    static void expectTagged(const QString &path, const QString &codec)
    {
        // Output that is not JSON ends in empty strings, so a file ffprobe cannot read fails the
        // comparisons instead of crashing.
        const QJsonObject root = QJsonDocument::fromJson(probe(path).toUtf8()).object();
        const QJsonObject tags = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
        EXPECT_EQ(root.value(QStringLiteral("streams")).toArray().at(0).toObject().value(QStringLiteral("codec_name")).toString(),
                  codec)
            << path.toStdString();
        EXPECT_EQ(tags.value(QStringLiteral("comment")).toString(), QStringLiteral("crvt-src:") + page)
            << path.toStdString();
        EXPECT_EQ(tags.value(QStringLiteral("description")).toString(), QStringLiteral("crvt-src:abc"))
            << path.toStdString();
    }

    // Sorted by name, so a temporary or half-written file left beside the result shows up as an
    // extra entry.
    QStringList libraryFiles() const
    {
        return QDir(homePath(QStringLiteral("lib"))).entryList(QDir::Files);
    }

    // A stand-in media processor: "$out" is its last argument, the file it would write. Asked
    // only to list a file's streams (there is no ffprobe beside it), it reads nothing.
    QString fakeFFmpeg(const QByteArray &body)
    {
        // The stream listing is answered with an error before the body runs, so the codec stays
        // unknown. After that, eval turns the argument count into the last argument: with 20
        // arguments the line reads out=${20}.
        return script(QStringLiteral("ffmpeg"),
                      "if [ \"$1\" = -hide_banner ]; then echo 'Invalid data' >&2; exit 1; fi\n"
                      "eval \"out=\\${$#}\"\n"
                          + body);
    }
};

TEST_F(MediaProcessorPassTest, TagOnlyCopiesTheH264FileWithItsTags)
{
    const QString path =
        makeClip(homePath(QStringLiteral("lib/m - t [abc] (2024-01-01).mp4")), h264Mp4());
    ASSERT_FALSE(path.isEmpty());
    const MediaProcessorPass::Result result =
        pass(QStringLiteral("/usr/bin/ffmpeg"), path, QualityChoice::Default);

    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.kind, Kind::TagOnly);
    EXPECT_EQ(result.outcome, Outcome::Succeeded);
    expectTagged(path, QStringLiteral("h264"));
    // One file under the old name means the tagged temporary was moved over the download.
    EXPECT_EQ(libraryFiles(), QStringList{QFileInfo(path).fileName()});
    ASSERT_EQ(m_changes.size(), 1);
    EXPECT_EQ(m_changes[0].statusMessage, QStringLiteral("Writing metadata..."));
    EXPECT_FALSE(m_changes[0].state);
    EXPECT_EQ(eventMessages(), QStringList{QStringLiteral("embedded metadata written")});
    EXPECT_EQ(events()[0].persisted.details.value(QStringLiteral("file_ext")), QStringLiteral(".mp4"));
}

TEST_F(MediaProcessorPassTest, AnH264FileIsOnlyTaggedWhereFFmpegStandsAlone)
{
    // The tool folder holds ffmpeg without ffprobe; the codec check must still see the H.264.
    const QString folder = homePath(QStringLiteral("bin"));
    QDir().mkpath(folder);
    const QString ffmpeg = folder + QStringLiteral("/ffmpeg");
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/ffmpeg"), ffmpeg));
    const QString path = makeClip(homePath(QStringLiteral("lib/a [abc].mp4")), h264Mp4());
    ASSERT_FALSE(path.isEmpty());

    const MediaProcessorPass::Result result = pass(ffmpeg, path, QualityChoice::Default);
    // Had the codec stayed unknown, the default quality would have led to a re-encode, as the
    // unreadable files further down show.
    EXPECT_EQ(result.kind, Kind::TagOnly);
    EXPECT_EQ(result.outcome, Outcome::Succeeded);
    expectTagged(path, QStringLiteral("h264"));
    EXPECT_EQ(eventMessages(), QStringList{QStringLiteral("embedded metadata written")});
}

TEST_F(MediaProcessorPassTest, ADefaultWebmIsReencodedIntoAnMp4Name)
{
    const QString path = makeClip(homePath(QStringLiteral("lib/a.webm")), vp9Webm());
    ASSERT_FALSE(path.isEmpty());
    const MediaProcessorPass::Result result =
        pass(QStringLiteral("/usr/bin/ffmpeg"), path, QualityChoice::Default);

    EXPECT_EQ(result.kind, Kind::Reencode);
    EXPECT_EQ(result.outcome, Outcome::Succeeded);
    // The _h264 working name is gone by the end: the result takes the plain .mp4 name and the webm
    // is removed.
    EXPECT_EQ(result.path, homePath(QStringLiteral("lib/a.mp4")));
    expectTagged(result.path, QStringLiteral("h264"));
    EXPECT_EQ(libraryFiles(), QStringList{QStringLiteral("a.mp4")});
    ASSERT_FALSE(m_changes.isEmpty());
    EXPECT_EQ(m_changes[0].state, DownloadState::encoding());
    EXPECT_EQ(m_changes[0].statusMessage, QStringLiteral("Converting to h264..."));
    EXPECT_EQ(m_changes[0].progress, 0);
    // ffmpeg's progress lines add at least one more change after the first, and the trailing space
    // in the text below stands before a percentage.
    EXPECT_GT(m_changes.size(), 1);
    EXPECT_TRUE(
        m_changes.constLast().statusMessage->startsWith(QStringLiteral("Converting to h264... ")));
    EXPECT_EQ(eventMessages(), QStringList{QStringLiteral("h264 re-encode complete")});
    EXPECT_EQ(events()[0].persisted.details.value(QStringLiteral("output_ext")), QStringLiteral(".mp4"));
}

TEST_F(MediaProcessorPassTest, OtherQualitiesAndAudioAreOnlyTagged)
{
    struct Case
    {
        const char *name;
        QualityChoice quality;
        QStringList encoding;
        bool audio;
        const char *codec;
    };
    // The same VP9 clip is re-encoded under the default quality; here the codec must come out
    // unchanged, which shows that the streams were copied.
    const Case cases[] = {
        {"a.webm", QualityChoice::Highest, vp9Webm(), false, "vp9"},
        {"b.m4a", QualityChoice::AudioOnly, audioOnly(), true, "aac"},
    };
    for (const Case &c : cases) {
        const QString path = makeClip(homePath(QStringLiteral("lib/") + QString::fromUtf8(c.name)), c.encoding);
        ASSERT_FALSE(path.isEmpty()) << c.name;
        const MediaProcessorPass::Result result =
            pass(QStringLiteral("/usr/bin/ffmpeg"), path, c.quality, c.audio);
        EXPECT_EQ(result.kind, Kind::TagOnly) << c.name;
        EXPECT_EQ(result.outcome, Outcome::Succeeded) << c.name;
        expectTagged(result.path, QString::fromLatin1(c.codec));
    }
    // The tagged copy of a video is MP4 content, so it takes the ".mp4" name; audio keeps its own.
    EXPECT_EQ(libraryFiles(), (QStringList{QStringLiteral("a.mp4"), QStringLiteral("b.m4a")}));
}

TEST_F(MediaProcessorPassTest, AnExistingMp4IsNeverOverwritten)
{
    // With the plain name and (2) both taken, the search for a free name goes on to (3).
    const QString earlier = writeFile(QStringLiteral("lib/a [abc].mp4"), "an earlier file");
    writeFile(QStringLiteral("lib/a [abc] (2).mp4"), "another earlier file");
    const QString path = makeClip(homePath(QStringLiteral("lib/a [abc].webm")), vp9Webm());
    ASSERT_FALSE(path.isEmpty());
    const MediaProcessorPass::Result result =
        pass(QStringLiteral("/usr/bin/ffmpeg"), path, QualityChoice::Default);

    EXPECT_EQ(result.outcome, Outcome::Succeeded);
    EXPECT_EQ(result.path, homePath(QStringLiteral("lib/a [abc] (3).mp4")));
    expectTagged(result.path, QStringLiteral("h264"));
    EXPECT_EQ(readFile(earlier), QByteArray("an earlier file"));
    EXPECT_EQ(libraryFiles(),
              (QStringList{QStringLiteral("a [abc] (2).mp4"), QStringLiteral("a [abc] (3).mp4"), QStringLiteral("a [abc].mp4")}));
}

TEST_F(MediaProcessorPassTest, FailedPassesKeepTheDownloadAsItWas)
{
    struct Case
    {
        const char *name;
        QByteArray ffmpeg; // empty: a processor that cannot be started
        QualityChoice quality;
        Outcome outcome;
        const char *event;
    };
    // The outcome follows the processor's exit: status 0 is Succeeded, status 1 Failed, and no
    // start at all NotStarted. An output that is missing or empty is not moved over the download,
    // even after status 0. The order of the rows matters to the indexes below.
    const Case cases[] = {
        {"claims success, writes nothing", "exit 0\n", QualityChoice::Highest, Outcome::Succeeded,
         "embedded metadata written"},
        {"claims success, writes an empty file", ": > \"$out\"\n", QualityChoice::Highest,
         Outcome::Succeeded, "embedded metadata written"},
        {"tag pass fails half-way", "echo half > \"$out\"\necho 'Conversion failed!' >&2\nexit 1\n",
         QualityChoice::Highest, Outcome::Failed, "embedded metadata write failed"},
        {"re-encode fails half-way",
         "echo half > \"$out\"\necho 'Conversion failed!' >&2\nexit 1\n", QualityChoice::Default,
         Outcome::Failed, "h264 re-encode failed"},
        {"tag pass cannot start",
         {},
         QualityChoice::Highest,
         Outcome::NotStarted,
         "embedded metadata write failed"},
        {"re-encode cannot start",
         {},
         QualityChoice::Default,
         Outcome::NotStarted,
         "h264 re-encode threw"},
    };
    const QString path = writeFile(QStringLiteral("lib/a.webm"), "the download");
    for (const Case &c : cases) {
        const QString ffmpeg = c.ffmpeg.isEmpty() ? homePath(QStringLiteral("tools/none/ffmpeg"))
                                                  : fakeFFmpeg(c.ffmpeg);
        const MediaProcessorPass::Result result = pass(ffmpeg, path, c.quality);
        // succeeded() speaks for the step as a whole: the download goes on untagged or in its old
        // codec, while outcome tells what became of the processor.
        EXPECT_TRUE(result.succeeded()) << c.name;
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(readFile(path), QByteArray("the download")) << c.name;
        EXPECT_EQ(libraryFiles(), QStringList{QStringLiteral("a.webm")}) << c.name;
        EXPECT_EQ(eventMessages().constLast(), QString::fromUtf8(c.event)) << c.name;
    }
    const auto logged = events();
    // Each case logs one event, so index 2 is the tag pass that failed and index 3 the re-encode.
    EXPECT_EQ(logged[2].extraDetails.value(QStringLiteral("stderr")), QStringLiteral("Conversion failed!"));
    EXPECT_EQ(logged[3].persisted.details.value(QStringLiteral("exit_code")), QStringLiteral("1"));
}

TEST_F(MediaProcessorPassTest, ReplaceFileNeverLeavesTheTargetMissing)
{
    const QString target = writeFile(QStringLiteral("lib/a.mp4"), "original");
    // A missing source gives false and leaves the target's bytes alone.
    EXPECT_FALSE(
        FileReplacement::replaceFile(homePath(QStringLiteral("lib/missing.mp4")), target));
    EXPECT_EQ(readFile(target), QByteArray("original"));

    const QString empty = writeFile(QStringLiteral("lib/empty.mp4"), {});
    // An empty source is refused too, and deleted, so no useless file stays in the library.
    EXPECT_FALSE(FileReplacement::replaceFile(empty, target));
    EXPECT_EQ(readFile(target), QByteArray("original"));
    EXPECT_FALSE(QFileInfo::exists(empty));

    // A folder in the target's place cannot be renamed over: the replacement goes, the folder
    // stays.
    QDir().mkpath(homePath(QStringLiteral("lib/folder.mp4/inside")));
    const QString copy = writeFile(QStringLiteral("lib/copy.mp4"), "copy");
    EXPECT_FALSE(FileReplacement::replaceFile(copy, homePath(QStringLiteral("lib/folder.mp4"))));
    EXPECT_TRUE(QFileInfo(homePath(QStringLiteral("lib/folder.mp4/inside"))).isDir());

    const QString tagged = writeFile(QStringLiteral("lib/a.mp4.crvt_tmp.mp4"), "tagged");
    EXPECT_TRUE(FileReplacement::replaceFile(tagged, target));
    EXPECT_EQ(readFile(target), QByteArray("tagged"));
    EXPECT_FALSE(QFileInfo::exists(tagged));
}

TEST_F(MediaProcessorPassTest, ReencodeProgressFollowsTheDuration)
{
    const QString path = writeFile(QStringLiteral("lib/a.webm"), "the download");
    // Against a duration of 100 seconds, 41600000 microseconds are 41.6 percent, shown rounded as
    // 42%. N/A is skipped. 150000000 lies past the end and is held at 99, so the row does not show
    // 100 while ffmpeg still runs.
    const QString ffmpeg = fakeFFmpeg("echo out_time_us=41600000\necho out_time_us=N/A\n"
                                      "echo out_time_ms=150000000\necho progress=end\n"
                                      "echo encoded > \"$out\"\n");
    MediaProcessorPass::Result result = pass(ffmpeg, path, QualityChoice::Default, false, 100);
    EXPECT_EQ(result.kind, Kind::Reencode);
    // The starting change plus the two usable times; N/A and progress=end add nothing.
    ASSERT_EQ(m_changes.size(), 3);
    EXPECT_NEAR(*m_changes[1].progress, 41.6, 1e-9);
    EXPECT_EQ(m_changes[1].statusMessage, QStringLiteral("Converting to h264... 42%"));
    EXPECT_EQ(m_changes[2].progress, 99);
    EXPECT_EQ(readFile(result.path), QByteArray("encoded\n"));
    // The first run turned a.webm into a.mp4. The one is removed and the other written again, or
    // the second run would have no input and would find its output name taken.
    QFile::remove(result.path);

    m_changes.clear();
    writeFile(QStringLiteral("lib/a.webm"), "the download");
    // With a duration of 0 no percentage can be worked out, so just the starting change at 0
    // arrives.
    result = pass(ffmpeg, path, QualityChoice::Default, false, 0);
    EXPECT_EQ(m_changes.size(), 1);
    EXPECT_EQ(m_item.progress, 0);
}

TEST_F(MediaProcessorPassTest, ACancelledPassRemovesItsUnfinishedFile)
{
    const QString path = writeFile(QStringLiteral("lib/a.mp4"), "the download");
    // exec puts sleep in the shell's own process, so stopping that process leaves no sleep running
    // behind it.
    const QString ffmpeg = fakeFFmpeg("echo half > \"$out\"\nexec sleep 30\n");
    MediaProcessorPass::Request request;
    request.ffmpegPath = ffmpeg;
    request.path = path;
    request.quality = QualityChoice::Highest;
    request.provenanceAddress = page;
    ProcessRunner runner;
    QFuture<MediaProcessorPass::Result> future =
        MediaProcessorPass::run(&runner, request, context());
    // Cancelling before the temporary file exists would prove nothing about its removal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(path + QStringLiteral(".crvt_tmp.mp4")); }, kEventLimitMs));

    // Cleared before the runner is stopped, so the end of the killed process finds the run already
    // out of date and is not logged as a failed pass.
    m_current = false;
    runner.cancel();
    const MediaProcessorPass::Result result = settle(future);
    EXPECT_TRUE(result.cancelled());
    EXPECT_EQ(libraryFiles(), QStringList{QStringLiteral("a.mp4")});
    EXPECT_EQ(readFile(path), QByteArray("the download"));
    EXPECT_TRUE(events().isEmpty());
}

TEST_F(MediaProcessorPassTest, ARunnerThatGoesAwayDuringTheCodecCheckRunsNoProcessor)
{
    const QString path = writeFile(QStringLiteral("lib/a.webm"), "the download");
    // Were this processor started for the real pass, it would leave a second file in lib, which
    // the listing at the end would show.
    const QString ffmpeg = fakeFFmpeg("touch \"$out\"\n");
    const QString checking = homePath(QStringLiteral("codec-check.started"));
    // This ffprobe leaves a marker once it runs and then hangs, which holds the codec check open
    // while the runner is destroyed.
    script(QStringLiteral("ffprobe"), "touch '" + QFile::encodeName(checking) + "'\nexec sleep 30\n");
    MediaProcessorPass::Request request;
    request.ffmpegPath = ffmpeg;
    request.path = path;
    request.quality = QualityChoice::Default;
    // Held by pointer so that the test can destroy the runner while the future is still pending.
    auto runner = std::make_unique<ProcessRunner>();
    QFuture<MediaProcessorPass::Result> future =
        MediaProcessorPass::run(runner.get(), request, context());
    ASSERT_TRUE(waitFor([&checking] { return QFile::exists(checking); })); // the codec check runs
    runner.reset();

    EXPECT_TRUE(settle(future).cancelled());
    EXPECT_EQ(libraryFiles(), QStringList{QStringLiteral("a.webm")});
    EXPECT_TRUE(m_changes.isEmpty());
}
