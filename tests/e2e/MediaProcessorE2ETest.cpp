// The poster frame and the music-tag writer against the real media processor, on clips that the
// media processor itself generates.
#include "core/media/MusicTagWriter.h"
#include "core/media/PosterFrame.h"
#include "core/records/Library.h"

#include "MediaToolTest.h"

#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The clips lie directly in the temporary home, where hiddenFiles() looks. Each test makes its own
// input, runs one operation on it and then checks both the result and what is left on disk.
class MediaProcessorE2ETest : public MediaToolTest
{
protected:
    // `seconds` goes into the lavfi source: "1280x720" and 3 give
    // testsrc=size=1280x720:rate=25:duration=3.
    QString video(const QString &name, const QString &size, double seconds)
    {
        return generate(homePath(name), lavfi(QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size).arg(seconds))
                                  + QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    }

    QString mp3(const QString &name)
    {
        return generate(homePath(name), lavfi(QStringLiteral("sine=frequency=440:duration=3"))
                                  + QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
    }

    // The names looked for begin with a dot, so QDir::Hidden is needed; without it the list would
    // be empty whatever was left behind. Subfolders are not searched.
    QStringList hiddenFiles() const
    {
        return QDir(homePath()).entryList({QStringLiteral(".*.tags-*")}, QDir::Files | QDir::Hidden);
    }
};

} // namespace

TEST_F(MediaProcessorE2ETest, APosterFrameFitsInFourEightyByTwoSeventy)
{
    // The poster keeps the clip's shape, and the tighter side decides. For 640x480 the factors are
    // 480/640 = 0.75 and 270/480 = 0.5625; the smaller one gives 360x270.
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
    // An empty byte array is the answer for "no poster" in each of the three cases, so a caller
    // tests for emptiness and not for an error.
    EXPECT_TRUE(await(PosterFrame::grab(mp3(QStringLiteral("song.mp3")))).isEmpty());
    EXPECT_TRUE(await(PosterFrame::grab(video(QStringLiteral("short.mp4"), QStringLiteral("320x240"), 1))).isEmpty());
    EXPECT_TRUE(await(PosterFrame::grab(homePath(QStringLiteral("missing.mp4")))).isEmpty());
}

TEST_F(MediaProcessorE2ETest, MusicTagsReplaceTheFileAndLeaveNothingBehind)
{
    const QString song = mp3(QStringLiteral("song.mp3"));
    // Owner-only rights are set on purpose, so that a replacement file created with wider default
    // rights would show in the comparison below. They are read back, because QFile may report more
    // flags than were set.
    QFile::setPermissions(song, QFile::ReadOwner | QFile::WriteOwner);
    const QFile::Permissions before = QFile::permissions(song);
    // The title holds an equals sign, which also parts key from value in ffmpeg's metadata
    // arguments; it must come back whole. The empty third value is the album, and the clip has
    // none, so no album tag may appear.
    EXPECT_TRUE(await(writeID3Tags(library().log(), {QStringLiteral("Track = One"), QStringLiteral("Artist"), QString(), QStringLiteral("1999")}, song)));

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
    // The name ends in .mp3 and holds a space, but the content is plain text, so the run fails on
    // the content. The bytes are compared afterwards, because a false result alone would not show
    // that the file was kept.
    const QString fake = writeFile(QStringLiteral("not audio.mp3"), "this is no audio file");
    EXPECT_FALSE(await(writeID3Tags(library().log(), {QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("2000")}, fake)));
    EXPECT_EQ(readFile(fake), QByteArray("this is no audio file"));
    EXPECT_TRUE(hiddenFiles().isEmpty());
}
