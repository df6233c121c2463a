/*
 * Pins down which file names count as media and what a recursive folder scan returns for them. The
 * scan tests build a small tree under "drop/" in the test's home, run the scan on that folder and
 * compare the paths relative to it, order included. The extension test creates no files, since it
 * judges names alone.
 */
#include "core/media/MediaExtensions.h"
#include "core/media/MediaFolderScan.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class MediaFolderScanTest : public TempHomeTest
{
protected:
    // Without an argument this is the scanned folder itself, with a trailing slash.
    QString folder(const QString &relative = {}) const { return homePath(QStringLiteral("drop/") + relative); }
    void touch(const QString &relative) const { writeFile(QStringLiteral("drop/") + relative, "x"); }
    void makeDir(const QString &relative) const { QDir().mkpath(folder(relative)); }

    // The scan's result as paths below the scanned folder.
    QStringList scanned() const
    {
        QStringList relative;
        // absolutePath() drops the trailing slash, so one is put back. root.size() then covers the
        // separator too, and "<home>/drop/a/x.mp4" is cut to "a/x.mp4" rather than "/a/x.mp4".
        const QString root = QDir(folder()).absolutePath() + QLatin1Char('/');
        for (const QString &path : MediaFolderScan::scanDirectoryForMedia(folder()))
            relative << QString(path).remove(0, root.size());
        return relative;
    }
};

} // namespace

TEST(MediaExtensionsTest, TheFilterHoldsItsFortyFiveExtensionsButNoAiff)
{
    EXPECT_EQ(MediaExtensions::ordered().size(), 45);
    EXPECT_EQ(MediaExtensions::mediaExtensions().size(), 45);
    // Case is ignored and only the last extension counts: "clip.final.mp4" is media,
    // "archive.tar.gz" is not. The extension must belong to the file name, so "dir.mp4/file"
    // fails, and something must stand before the dot, so ".mp4" fails as well.
    const struct
    {
        const char *name;
        bool media;
    } cases[] = {
        {"clip.MOV", true},      {"clip.mp4", true},     {"still.JPG", true},  {"raw.cr3", true},
        {"audio.aiff", false},   {"audio.aif", false},   {"notes.txt", false}, {"noextension", false},
        {"dir.mp4/file", false}, {"archive.tar.gz", false}, {"photo.JPG", true},   {"clip.final.mp4", true},
        {".mp4", false},         {"dir/.mp4", false},    {"dir/a.mp4", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MediaExtensions::isMediaFile(QString::fromUtf8(c.name)), c.media) << c.name;
}

TEST_F(MediaFolderScanTest, CollectsMediaFilesAtAnyDepthInLocaleOrderIgnoringCase)
{
    touch(QStringLiteral("cherry.mov"));
    touch(QStringLiteral("Banana.mp4"));
    touch(QStringLiteral("deeper/still/apple.mp4"));
    touch(QStringLiteral("notes.txt"));
    touch(QStringLiteral("take.AIFF"));
    // Sorting goes by file name, not by path: apple comes first although it lies two folders down.
    // A comparison by character code would put the capital B of Banana ahead of it.
    EXPECT_EQ(scanned(), (QStringList{QStringLiteral("deeper/still/apple.mp4"), QStringLiteral("Banana.mp4"),
                                      QStringLiteral("cherry.mov")}));
}

TEST_F(MediaFolderScanTest, EqualNamesKeepTheWalkOrder)
{
    touch(QStringLiteral("b/clip.mp4"));
    touch(QStringLiteral("a/CLIP.mp4"));
    touch(QStringLiteral("clip.mp4"));
    // The three names are equal once case is ignored, so only the walk decides: the folder's own
    // file, then a, then b. They are created in another order, so creation order cannot produce
    // this result.
    EXPECT_EQ(scanned(), (QStringList{QStringLiteral("clip.mp4"), QStringLiteral("a/CLIP.mp4"),
                                      QStringLiteral("b/clip.mp4")}));
}

TEST_F(MediaFolderScanTest, SkipsHiddenEntriesAndBundlesAndNeverCollectsAFolder)
{
    touch(QStringLiteral(".hidden.mp4"));
    touch(QStringLiteral(".cache/inside.mp4"));
    touch(QStringLiteral("edit.fcpxmld/Media/used.mov"));
    // A folder with a media extension is entered but is not a result itself, unlike the .fcpxmld
    // bundle, whose contents are skipped whole.
    touch(QStringLiteral("x.mp4/real.wav"));
    makeDir(QStringLiteral("empty.mov"));
    touch(QStringLiteral("visible.mp3"));
    EXPECT_EQ(scanned(), (QStringList{QStringLiteral("x.mp4/real.wav"), QStringLiteral("visible.mp3")}));
}

TEST_F(MediaFolderScanTest, FollowsNoFolderLinkSoALoopEnds)
{
    touch(QStringLiteral("inner/take.mov"));
    touch(QStringLiteral("elsewhere.mp4"));
    // This link points back at the scanned folder; a walk that followed it would meet the same
    // files again through inner/loop/inner/loop. The link to a file is collected under its own
    // path, while the one whose target does not exist is dropped.
    ASSERT_TRUE(QFile::link(folder(), folder(QStringLiteral("inner/loop"))));
    ASSERT_TRUE(QFile::link(folder(QStringLiteral("elsewhere.mp4")), folder(QStringLiteral("inner/linked.mp4"))));
    ASSERT_TRUE(QFile::link(folder(QStringLiteral("gone.mp4")), folder(QStringLiteral("dangling.mp4"))));
    EXPECT_EQ(scanned(), (QStringList{QStringLiteral("elsewhere.mp4"), QStringLiteral("inner/linked.mp4"),
                                      QStringLiteral("inner/take.mov")}));
}

TEST_F(MediaFolderScanTest, AFolderWithoutMediaOrNoFolderAtAllGivesNothing)
{
    touch(QStringLiteral("readme.md"));
    EXPECT_TRUE(scanned().isEmpty());
    EXPECT_TRUE(MediaFolderScan::scanDirectoryForMedia(homePath(QStringLiteral("missing"))).isEmpty());
    // A path that names a file instead of a folder gives an empty list, just as a missing one
    // does.
    EXPECT_TRUE(MediaFolderScan::scanDirectoryForMedia(folder(QStringLiteral("readme.md"))).isEmpty());
}
