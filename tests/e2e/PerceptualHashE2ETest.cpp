// Fingerprints and the launch indexing with the real ffprobe and ffmpeg, on clips that ffmpeg
// itself generates.
#include "TempHome.h"

#include "core/media/PHashIndex.h"
#include "core/media/PHashIndexTasks.h"
#include "core/media/PHashManager.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtConcurrent>
#include <gtest/gtest.h>

using PHashManager::PHashData;

namespace {

// Fingerprints are taken from real clips with the tools found in SetUp(). Where a test needs to
// watch or stall a tool, it copies m_tools and puts a shell script in place of one path, so the
// other tool stays real.
class PerceptualHashE2ETest : public TempHomeTest
{
protected:
    // Skipping here keeps the test body from running, but TearDown() still runs. ffprobe is
    // checked as a file of its own, since finding ffmpeg does not prove that it is there.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_tools = PHashManager::MediaTools::resolved();
        if (m_tools.ffmpeg.isEmpty() || !QFileInfo(m_tools.ffprobe).isExecutable())
            GTEST_SKIP() << "no ffmpeg with ffprobe beside it";
    }

    void TearDown() override
    {
        // Index saves may still be running when a test ends, so they are waited for before the
        // temporary home is taken down.
        PHashIndex::waitForSaves();
        TempHomeTest::TearDown();
    }

    // A clip made by ffmpeg from a lavfi source (the test's own helper, so it may wait).
    QString generate(const QString &name, const QStringList &arguments)
    {
        const QString path = homePath(QStringLiteral("clips/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QProcess process;
        process.start(m_tools.ffmpeg, QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error")} + arguments
                                          + QStringList{QStringLiteral("-y"), path});
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return path;
    }

    // `source` is a lavfi description such as color=c=red:size=320x240:rate=25:duration=3, which
    // gives three seconds of plain red.
    QString video(const QString &name, const QString &source)
    {
        return generate(name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source, QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264")});
    }
    // A low `rate` makes the frame count easy to control: 1.5 seconds at 10 gives 15 frames.
    QString testsrc(const QString &name, double seconds, int rate = 25)
    {
        return video(name, QStringLiteral("testsrc=size=320x240:rate=%1:duration=%2").arg(rate).arg(seconds));
    }

    // Fingerprints never run on the GUI thread: the test asks from a pool thread, as the
    // pipeline and the launch indexing do.
    std::optional<PHashData> fingerprint(const QString &path, const PHashManager::MediaTools &tools)
    {
        // The lambda captures by reference, which holds because result() blocks until the pool
        // thread is done, so both arguments outlive the run.
        return QtConcurrent::run([&] { return PHashManager::computeHashes(path, tools); }).result();
    }
    std::optional<PHashData> fingerprint(const QString &path) { return fingerprint(path, m_tools); }

    // A script standing in for a tool: it runs `body` (a shell fragment).
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = writeFile(QStringLiteral("bin/") + name, "#!/bin/sh\n" + body + "\n");
        // Without the execute right the script could not be started, and a test would see a failed
        // start instead of the behaviour written in `body`.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    PHashManager::MediaTools m_tools;
};

TEST_F(PerceptualHashE2ETest, AThreeSecondClipGivesFiveStableHashes)
{
    const QString clip = testsrc(QStringLiteral("clip.mp4"), 3);
    const auto first = fingerprint(clip);
    ASSERT_TRUE(first);
    // ASSERT_TRUE comes first because the result is optional and is dereferenced from here on. A
    // missing duration counts as 0 below and so fails the comparison with 3.0.
    EXPECT_EQ(first->hashes.size(), 5);
    EXPECT_NEAR(first->duration.value_or(0), 3.0, 0.05);
    // The whole record is compared with that of a second run, duration included, so reading the
    // same file twice must give the same result.
    EXPECT_EQ(fingerprint(clip), first);

    // A 1.5 s clip is long enough; the 90 % sample falls on its last frames.
    const auto shortest = fingerprint(testsrc(QStringLiteral("short15.mp4"), 1.5, 10));
    // At 10 frames a second the 15 frames start at 0.0 to 1.4 s. The 90 % point is 1.35 s, which
    // leaves just the last frame after it.
    ASSERT_TRUE(shortest);
    EXPECT_EQ(shortest->hashes.size(), 5);
}

TEST_F(PerceptualHashE2ETest, ClipsThatGiveNoFingerprint)
{
    // A single frame, used below as the cover picture.
    const QString cover = generate(QStringLiteral("cover.png"),
                                   {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=64x64:rate=1:duration=1"), QStringLiteral("-frames:v"), QStringLiteral("1")});
    // Both inputs are mapped, so the file has a sound stream and a video stream. The attached_pic
    // mark says that the video stream is only a cover, so the mere presence of a video stream must
    // not be enough for a fingerprint.
    const QString audioWithCover =
        generate(QStringLiteral("audio_cover.mp4"),
                 {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=3"), QStringLiteral("-i"), cover, QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
                  QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:v"), QStringLiteral("png"), QStringLiteral("-disposition:v:0"), QStringLiteral("attached_pic")});
    const QString notMedia = writeFile(QStringLiteral("clips/broken.mp4"), "not a movie");
    struct Case
    {
        const char *name;
        QString path;
    };
    // The cases fail at different points. The red clip and the 1.4 s clip are sound movies, one
    // without any detail and the other just below the 1.5 s that the test above accepts; the last
    // two cannot be read as media at all.
    const Case cases[] = {
        {"one colour", video(QStringLiteral("flat.mp4"), QStringLiteral("color=c=red:size=320x240:rate=25:duration=3"))},
        {"1.4 s", testsrc(QStringLiteral("short14.mp4"), 1.4, 10)},
        {"audio with a cover picture", audioWithCover},
        {"not media", notMedia},
        {"missing", homePath(QStringLiteral("clips/missing.mp4"))},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(fingerprint(c.path)) << c.name;
}

TEST_F(PerceptualHashE2ETest, AHalfSizeReencodeIsFoundAndADifferentClipIsNot)
{
    const QString clip = testsrc(QStringLiteral("clip.mp4"), 3);
    const QString half = generate(QStringLiteral("half.mp4"),
                                  {QStringLiteral("-i"), clip, QStringLiteral("-vf"), QStringLiteral("scale=160:120"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    // The mandelbrot source has no end of its own, so -t 3 stops it; without that ffmpeg would run
    // until the wait above gives up.
    const QString other = generate(QStringLiteral("other.mp4"), {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("mandelbrot=size=320x240:rate=25"),
                                                                 QStringLiteral("-t"), QStringLiteral("3"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264")});
    const auto original = fingerprint(clip);
    const auto reencoded = fingerprint(half);
    const auto different = fingerprint(other);
    // All three are dereferenced below, so the test stops here if one is missing.
    ASSERT_TRUE(original && reencoded && different);

    // The index is built in memory in the form the file has: the "_v" entry beside the
    // fingerprints, keyed by video id. The fingerprint goes through serialize(), so the match also
    // depends on its text form keeping what is needed.
    const PHashIndex::Index index{{QStringLiteral("_v"), QStringLiteral("2")}, {QStringLiteral("original"), PHashIndex::serialize(*original)}};
    const auto match = PHashManager::findMatch(*reencoded, index, PHashManager::clipMatchThreshold);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->videoId, QStringLiteral("original"));
    EXPECT_LE(match->distance, PHashManager::clipMatchThreshold);
    // The same threshold has to refuse the other clip. Without this check, a threshold that lets
    // everything match would pass too.
    EXPECT_FALSE(PHashManager::findMatch(*different, index, PHashManager::clipMatchThreshold));
}

TEST_F(PerceptualHashE2ETest, AudioNamesStartNothingAndStoppedRunsGiveNoFrame)
{
    const QString clip = testsrc(QStringLiteral("clip.mp4"), 3);
    // The content is a movie that does give a fingerprint, so only the name can be the reason for
    // a refusal. The capital letters show that the ending is compared without regard to case.
    const QString asMp3 = homePath(QStringLiteral("clips/x.MP3"));
    ASSERT_TRUE(QFile::copy(clip, asMp3));
    const QString marker = homePath(QStringLiteral("probed"));
    PHashManager::MediaTools watched = m_tools;
    // The script leaves the marker and then becomes the real ffprobe with the same arguments, so
    // it works as usual while showing that it was started. The single quotes keep paths with
    // spaces in one piece.
    watched.ffprobe = script(QStringLiteral("ffprobe"),
                             "touch '" + marker.toUtf8() + "'\nexec '" + m_tools.ffprobe.toUtf8() + "' \"$@\"");
    EXPECT_FALSE(fingerprint(asMp3, watched));
    EXPECT_FALSE(QFileInfo::exists(marker));
    // This run comes second because it creates the marker. It shows that the script does leave
    // one, and so that its absence after the audio name meant something.
    EXPECT_TRUE(fingerprint(clip, watched));
    EXPECT_TRUE(QFileInfo::exists(marker));

    // A frame run stopped by the time limit is a frame that cannot be produced; a probe stopped
    // likewise is a file that does not read.
    PHashManager::MediaTools hung = m_tools;
    // The scripts sleep for 30 seconds against a limit of 300 milliseconds, so only the limit can
    // end them in time. They use exec so that the sleep takes the place of the shell, and stopping
    // the process stops the sleep as well.
    hung.timeLimit = std::chrono::milliseconds(300);
    hung.ffmpeg = script(QStringLiteral("ffmpeg"), "exec sleep 30");
    EXPECT_FALSE(fingerprint(clip, hung));
    // The real ffmpeg is put back first, so that the probe alone is the cause of the second
    // failure.
    hung.ffmpeg = m_tools.ffmpeg;
    hung.ffprobe = script(QStringLiteral("slowprobe"), "exec sleep 30");
    EXPECT_FALSE(fingerprint(clip, hung));
}

TEST_F(PerceptualHashE2ETest, LaunchIndexingFillsInLoggedFilesThatExist)
{
    const QString folder = library().folder();
    QDir().mkpath(library().dataFolder());
    // The video id stands in square brackets in the file name, and the log rows below name the
    // same files.
    ASSERT_TRUE(QFile::copy(testsrc(QStringLiteral("a.mp4"), 3), folder + QStringLiteral("/new [new].mp4")));
    ASSERT_TRUE(QFile::copy(testsrc(QStringLiteral("b.mp4"), 2), folder + QStringLiteral("/known [known].mp4")));
    // The log writer's guard is not part of the name; a name that leads out of the folder, or into
    // a folder within it, is no logged file of the library, whatever lies there.
    ASSERT_TRUE(QFile::copy(homePath(QStringLiteral("clips/a.mp4")), folder + QStringLiteral("/-dash [dash].mp4")));
    ASSERT_TRUE(QFile::copy(homePath(QStringLiteral("clips/a.mp4")), folder + QStringLiteral("/../out [out].mp4")));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    ASSERT_TRUE(QFile::copy(homePath(QStringLiteral("clips/a.mp4")), folder + QStringLiteral("/sub/in [in].mp4")));
    // One id is indexed already, with a value written by hand. It must come back unchanged at the
    // end, so indexing adds what is missing and does not compute known ids again.
    const QByteArray indexed = R"({"_v":"2","known":"2000|00000000000000ff000000000000ff00"})";
    writeFile(PHashIndex::indexPath(library()), indexed);
    // Six rows, of which two may lead to a new entry. The row for "new" has spaces around the id
    // and the file name, and still has to give the key "new" and find "new [new].mp4". The row for
    // "gone" names a file that does not exist.
    writeFile(library().log().csvPath(),
              QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + "\n"
                  + "2024-01-01 00:00,h,\"n\",\"t\",\"u\",, new ,\" new [new].mp4 \",,\n"
                  + "2024-01-01 00:00,h,\"n\",\"t\",\"u\",,known,\"known [known].mp4\",,\n"
                  + "2024-01-01 00:00,h,\"n\",\"t\",\"u\",,gone,\"gone [gone].mp4\",,\n"
                  + "2024-01-01 00:00,h,\"n\",\"t\",\"u\",,dash,\"'-dash [dash].mp4\",,\n"
                  + "2024-01-01 00:00,h,\"n\",\"t\",\"u\",,out,\"../out [out].mp4\",,\n"
                  + "2024-01-01 00:00,h,\"n\",\"t\",\"u\",,in,\"sub/in [in].mp4\",,\n");

    // The order matters: the indexing task has to end first, then the saves it started, and only
    // then does the file on disk hold the result that is loaded next.
    QtConcurrent::run([library = &library()] { PHashIndexTasks::indexMissingHashes(*library); }).waitForFinished();
    PHashIndex::waitForSaves();

    const PHashIndex::Index index = PHashIndex::loadIndex(PHashIndex::indexPath(library()));
    // The keys are compared as a full list, so "gone", "out" and "in" are shown to be absent
    // without being named.
    EXPECT_EQ(index.keys(), QStringList({QStringLiteral("_v"), QStringLiteral("dash"), QStringLiteral("known"), QStringLiteral("new")}));
    EXPECT_EQ(index.value(QStringLiteral("known")), QStringLiteral("2000|00000000000000ff000000000000ff00"));
    const PHashData added = PHashIndex::parseEntry(index.value(QStringLiteral("new")));
    EXPECT_EQ(added.hashes.size(), 5);
    EXPECT_EQ(added.duration, 3.0);
}

// Two pages whose engine id is the same short word: a fingerprint under that id would name one of
// two files, so none is kept, and a download that makes the id shared drops the one stored.
TEST_F(PerceptualHashE2ETest, AnIdThatTwoPagesShareGetsNoFingerprint)
{
    const QString folder = library().folder();
    QDir().mkpath(library().dataFolder());
    // The two files differ in name and length but carry the same id in brackets, and their log
    // rows differ in the page address.
    ASSERT_TRUE(QFile::copy(testsrc(QStringLiteral("a.mp4"), 3), folder + QStringLiteral("/Harbour [clip].mp4")));
    ASSERT_TRUE(QFile::copy(testsrc(QStringLiteral("b.mp4"), 2), folder + QStringLiteral("/Bars [clip].mp4")));
    writeFile(library().log().csvPath(),
              QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + "\n"
                  + "2024-01-01 00:00,h,n,t,http://127.0.0.1/harbour.html,,clip,Harbour [clip].mp4,,\n"
                  + "2024-01-02 00:00,h,n,t,http://127.0.0.1/bars.html,,clip,Bars [clip].mp4,,\n");
    writeFile(PHashIndex::indexPath(library()), R"({"_v":"2","clip":"2000|00000000000000ff000000000000ff00"})");
    // This takes out the stored entry, as a download that makes the id shared would. The indexing
    // that follows then sees an id with no fingerprint and two existing files, and must leave it
    // so.
    PHashIndex::removeHash(QStringLiteral("clip"), PHashIndex::indexPath(library()));
    QtConcurrent::run([library = &library()] { PHashIndexTasks::indexMissingHashes(*library); }).waitForFinished();
    PHashIndex::waitForSaves();
    // Only the version entry is left, so neither of the two files was given the id.
    EXPECT_EQ(PHashIndex::loadIndex(PHashIndex::indexPath(library())).keys(), QStringList({QStringLiteral("_v")}));
}

} // namespace
