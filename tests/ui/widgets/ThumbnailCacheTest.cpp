/*
 * Checks how thumbnail keys become file names, and how an image travels from a source file through
 * a worker to a callback and a stored JPEG. The second test runs in order: a first cache makes and
 * stores a thumbnail, then a second cache on the same folder reads it back by key. Results that
 * need the worker arrive only after the test waits, while results already held reach the callback
 * before the call returns.
 */
#include "WaitFor.h"
#include "TempHome.h"

#include "ui/widgets/ThumbnailCache.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ThumbnailCacheTest : public TempHomeTest
{
};

TEST_F(ThumbnailCacheTest, EveryKeyHasItsOwnFileName)
{
    const QString hashed = ThumbnailCache::fileNameFor(QStringLiteral("abc-123 x"));
    // The dash and the space each become an underscore, and one more underscore precedes a suffix
    // whose text is left open here.
    EXPECT_TRUE(hashed.startsWith(QStringLiteral("abc_123_x_"))) << hashed.toStdString();
    EXPECT_TRUE(hashed.endsWith(QStringLiteral(".jpg")));
    // Keys with nothing to replace, including non-ASCII letters and the empty key, get no suffix.
    const std::pair<const char *, const char *> plain[] = {{"abcDEF12345", "abcDEF12345.jpg"}, {"", ".jpg"},
                                                           {"Ünïcode3", "Ünïcode3.jpg"}};
    for (const auto &[key, name] : plain)
        EXPECT_EQ(ThumbnailCache::fileNameFor(QString::fromUtf8(key)), QString::fromUtf8(name)) << key;
    EXPECT_TRUE(ThumbnailCache::fileNameFor(QStringLiteral("a--b")).startsWith(QStringLiteral("a__b_")));
    // Keys that differ only in replaced characters, or that look like a replaced key, stay apart.
    const QStringList keys{QStringLiteral("ab-1"), QStringLiteral("ab_1"), QStringLiteral("ab 1"),
                           QStringLiteral("ab1")};
    // A set drops duplicates, so its size matches the four keys only if no two names collide.
    QSet<QString> names;
    for (const QString &key : keys)
        names.insert(ThumbnailCache::fileNameFor(key));
    EXPECT_EQ(names.size(), keys.size());
}

TEST_F(ThumbnailCacheTest, ImagesAreFittedStoredAndFoundAgainWithoutWaiting)
{
    QImage photo(1200, 400, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QString file = homePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(photo.save(file));
    const QString folder = homePath(QStringLiteral("lib/_library/_thumbnails"));

    // Declared outside the block so that they outlive the cache whose callback writes to them.
    std::optional<QImage> made;
    int calls = 0;
    {
        ThumbnailCache cache(folder);
        cache.thumbnail(file, QStringLiteral("photo"), [&](const std::optional<QImage> &image) {
            made = image;
            ++calls;
        });
        EXPECT_EQ(calls, 0); // made on the worker
        ASSERT_TRUE(waitFor([&calls] { return calls > 0; }));
        ASSERT_EQ(calls, 1);
        ASSERT_TRUE(made);
        // The 3:1 shape is kept: 1200 shrinks to 160, and 400 * 160 / 1200 = 53.3 gives 53.
        EXPECT_EQ(made->size(), QSize(160, 53));
        const QImage stored(QDir(folder).filePath(QStringLiteral("photo.jpg")));
        EXPECT_EQ(stored.size(), QSize(160, 53));

        bool atOnce = false;
        cache.thumbnail(file, QStringLiteral("photo"), [&atOnce](const std::optional<QImage> &image) {
            atOnce = image.has_value();
        });
        EXPECT_TRUE(atOnce);
    }
    // A later run finds the file on disk before the call returns.
    ThumbnailCache later(folder);
    bool fromDisk = false;
    // The key alone finds photo.jpg; the source path plays no part in this answer.
    later.thumbnail(QStringLiteral("/gone.png"), QStringLiteral("photo"),
                    [&fromDisk](const std::optional<QImage> &image) { fromDisk = image.has_value(); });
    EXPECT_TRUE(fromDisk);

    // A file that cannot be decoded is answered once, with nothing, and nothing is stored.
    const QString broken = writeFile(QStringLiteral("broken.jpg"), "not a picture");
    int brokenCalls = 0;
    // Starts out holding an image, so the final check passes only if the callback cleared it.
    std::optional<QImage> brokenImage = QImage(1, 1, QImage::Format_RGB32);
    later.thumbnail(broken, QStringLiteral("broken"), [&](const std::optional<QImage> &image) {
        brokenImage = image;
        ++brokenCalls;
    });
    ASSERT_TRUE(waitFor([&brokenCalls] { return brokenCalls > 0; }));
    // A second answer would come from the worker's queue, which ends here.
    later.drainForTesting();
    deliverPending();
    EXPECT_EQ(brokenCalls, 1);
    EXPECT_FALSE(brokenImage);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("broken.jpg"))));
}

} // namespace
