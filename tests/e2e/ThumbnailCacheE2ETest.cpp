/*
 * Generates real media and checks what the thumbnail cache makes of it. Each file is requested
 * under a key, the callback's picture is awaited, and the JPEG stored under that key is compared
 * with the delivered one. The inputs cover a normal clip, two very short ones, a still image and
 * audio with and without a cover.
 */
#include "MediaToolTest.h"

#include "ui/widgets/ThumbnailCache.h"

#include <QImage>

namespace {

class ThumbnailCacheE2ETest : public MediaToolTest
{
protected:
    // The picture delivered for the file, waiting for the worker.
    std::optional<QImage> thumbnailOf(ThumbnailCache &cache, const QString &file, const QString &key)
    {
        // The calls are counted apart from the picture because an empty result is also a valid
        // answer; waiting for a picture would time out on files that have none.
        std::optional<QImage> delivered;
        int calls = 0;
        cache.thumbnail(file, key, [&](const std::optional<QImage> &image) {
            delivered = image;
            ++calls;
        });
        EXPECT_TRUE(QTest::qWaitFor([&calls] { return calls > 0; }, 60000));
        // A second delivery made before the wait ended would show up here.
        EXPECT_EQ(calls, 1);
        return delivered;
    }
};

TEST_F(ThumbnailCacheE2ETest, ClipsShortClipsImagesAndCoversGiveSmallJpegs)
{
    // A square picture is held back by the height limit of 90, whereas the 640x360 clip has the
    // same shape as the 160x90 box.
    const QString cover = generate(homePath(QStringLiteral("cover.png")), lavfi(QStringLiteral("testsrc=size=600x600:duration=1"))
                                                                              + QStringList{QStringLiteral("-frames:v"), QStringLiteral("1")});
    const QString clip = generate(homePath(QStringLiteral("clip.mp4")),
                                  lavfi(QStringLiteral("testsrc=size=640x360:rate=25:duration=3"))
                                      + QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    const QString shortClip = generate(homePath(QStringLiteral("short.mp4")),
                                       lavfi(QStringLiteral("testsrc=size=320x240:rate=25:duration=1.5"))
                                           + QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    // At 25 frames a second, 0.4 seconds is 10 frames. There is no frame one second in, which the
    // 1.5 second clip still has.
    const QString tiny = generate(homePath(QStringLiteral("tiny.mp4")),
                                  lavfi(QStringLiteral("testsrc=size=320x240:rate=25:duration=0.4"))
                                      + QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    // Input 0 is the tone and input 1 the cover. Both are mapped, and the attached_pic disposition
    // marks the picture as cover art and not as an ordinary video stream.
    const QString song = generate(homePath(QStringLiteral("song.mp3")),
                                  lavfi(QStringLiteral("sine=frequency=440:duration=2"))
                                      + QStringList{QStringLiteral("-i"), cover, QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                                                    QStringLiteral("-c:v"), QStringLiteral("png"), QStringLiteral("-id3v2_version"), QStringLiteral("3"), QStringLiteral("-disposition:v:0"),
                                                    QStringLiteral("attached_pic")});
    const QString plainSong = generate(homePath(QStringLiteral("plain.mp3")),
                                       lavfi(QStringLiteral("sine=frequency=440:duration=1")));

    const QString folder = homePath(QStringLiteral("Videos/Corvantis/_library/_thumbnails"));
    ThumbnailCache cache(folder);
    // The key clip-1 differs from the file's name clip.mp4, so the lookup below proves that the
    // stored name follows the key.
    const std::pair<QString, QString> made[] = {
        {clip, QStringLiteral("clip-1")}, {shortClip, QStringLiteral("short")}, {tiny, QStringLiteral("tiny")}, {cover, QStringLiteral("cover")}, {song, QStringLiteral("song")}};
    for (const auto &[file, key] : made) {
        const std::optional<QImage> image = thumbnailOf(cache, file, key);
        ASSERT_TRUE(image) << key.toStdString();
        const QImage stored(QDir(folder).filePath(ThumbnailCache::fileNameFor(key)), "JPEG");
        ASSERT_FALSE(stored.isNull()) << key.toStdString();
        EXPECT_LE(stored.width(), 160) << key.toStdString();
        EXPECT_LE(stored.height(), 90) << key.toStdString();
        // The picture handed to the caller must already have the stored, reduced size and not that
        // of the source.
        EXPECT_EQ(stored.size(), image->size()) << key.toStdString();
    }
    // Audio without a cover has no picture.
    EXPECT_FALSE(thumbnailOf(cache, plainSong, QStringLiteral("plain")));
}

} // namespace
