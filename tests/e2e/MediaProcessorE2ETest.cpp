// The poster frame and the music-tag writer against the real media processor, on clips that the
// media processor itself generates.
#include "media/MusicTagWriter.h"
#include "media/PosterFrame.h"
#include "tools/BinaryManager.h"

#include "TempHome.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MediaProcessorE2ETest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ffmpeg = BinaryManager::resolvedFFmpegPath();
        if (ffmpeg.isEmpty())
            GTEST_SKIP() << "no media processor installed";
    }

    // Runs the media processor with lavfi sources; the test's own helper, so it may wait.
    QString generate(const QString &name, const QStringList &inputArgs)
    {
        const QString path = homePath(name);
        QProcess process;
        process.start(ffmpeg, QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error")}
                                  + inputArgs + QStringList{QStringLiteral("-y"), path});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return path;
    }

    QString video(const QString &name, const QString &size, double seconds)
    {
        return generate(name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size).arg(seconds),
                               QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    }

    QString mp3(const QString &name)
    {
        return generate(name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("sine=frequency=440:duration=3"), QStringLiteral("-c:a"),
                               QStringLiteral("libmp3lame")});
    }

    template <typename T>
    static T await(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60000));
        if constexpr (!std::is_void_v<T>)
            return future.result();
    }

    QJsonObject formatTags(const QString &path)
    {
        QProcess probe;
        probe.start(QFileInfo(ffmpeg).absolutePath() + QStringLiteral("/ffprobe"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                     QStringLiteral("-of"), QStringLiteral("json"), path});
        EXPECT_TRUE(probe.waitForFinished(30000));
        return QJsonDocument::fromJson(probe.readAllStandardOutput()).object()[QStringLiteral("format")]
            .toObject()[QStringLiteral("tags")]
            .toObject();
    }

    QStringList hiddenFiles() const
    {
        return QDir(homePath()).entryList({QStringLiteral(".*.tags-*")}, QDir::Files | QDir::Hidden);
    }

    QString ffmpeg;
};

} // namespace

TEST_F(MediaProcessorE2ETest, APosterFrameFitsInFourEightyByTwoSeventy)
{
    const struct
    {
        const char *size;
        QSize poster;
    } cases[] = {
        {"1280x720", QSize(480, 270)},
        {"640x480", QSize(360, 270)},
        {"320x180", QSize(320, 180)}, // smaller clips are not enlarged
    };
    for (const auto &c : cases) {
        const QString clip = video(QStringLiteral("clip-%1.mp4").arg(QLatin1String(c.size)), QLatin1String(c.size), 3);
        const QImage poster = QImage::fromData(await(PosterFrame::grab(clip)), "PNG");
        ASSERT_FALSE(poster.isNull()) << c.size;
        EXPECT_EQ(poster.size(), c.poster) << c.size;
    }
}

TEST_F(MediaProcessorE2ETest, AudioAShortClipOrAMissingFileGiveNoPoster)
{
    EXPECT_TRUE(await(PosterFrame::grab(mp3(QStringLiteral("song.mp3")))).isEmpty());
    EXPECT_TRUE(await(PosterFrame::grab(video(QStringLiteral("short.mp4"), QStringLiteral("320x240"), 1))).isEmpty());
    EXPECT_TRUE(await(PosterFrame::grab(homePath(QStringLiteral("missing.mp4")))).isEmpty());
}

TEST_F(MediaProcessorE2ETest, MusicTagsReplaceTheFileAndLeaveNothingBehind)
{
    const QString song = mp3(QStringLiteral("song.mp3"));
    QFile::setPermissions(song, QFile::ReadOwner | QFile::WriteOwner);
    const QFile::Permissions before = QFile::permissions(song);
    EXPECT_TRUE(await(writeID3Tags({QStringLiteral("Track = One"), QStringLiteral("Artist"), QString(), QStringLiteral("1999")}, song)));

    const QJsonObject tags = formatTags(song);
    EXPECT_EQ(tags[QStringLiteral("title")].toString(), QStringLiteral("Track = One"));
    EXPECT_EQ(tags[QStringLiteral("artist")].toString(), QStringLiteral("Artist"));
    EXPECT_FALSE(tags.contains(QStringLiteral("album")));
    EXPECT_EQ(tags[QStringLiteral("date")].toString(), QStringLiteral("1999"));
    EXPECT_EQ(QFile::permissions(song), before);
    EXPECT_TRUE(hiddenFiles().isEmpty());
}

TEST_F(MediaProcessorE2ETest, AFailedTagRunLeavesTheOriginalUntouched)
{
    const QString fake = writeFile(QStringLiteral("not audio.mp3"), "this is no audio file");
    EXPECT_FALSE(await(writeID3Tags({QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("2000")}, fake)));
    EXPECT_EQ(readFile(fake), QByteArray("this is no audio file"));
    EXPECT_TRUE(hiddenFiles().isEmpty());
}
