/*
 * Checks the rules that choose which file the preview shows and how its name is presented. A
 * picked queue row wins over the newest file, and a pick that matches no row counts as no pick.
 * The remaining rules look only at the text of a path or name, so none of the files used here has
 * to exist.
 */
#include "ui/main/rules/PreviewTarget.h"

#include <gtest/gtest.h>

using PreviewTarget::RecentFile;

namespace {

// The id is left as QueueItem makes it, and tests pass that id as the pick.
QueueItem finished(const QString &filename)
{
    QueueItem item;
    item.filename = filename;
    item.fileURL = QUrl::fromLocalFile(QStringLiteral("/library/") + filename);
    return item;
}

// The recorded id equals the one in brackets, so a test that must tell the two sources apart has
// to change the row's filename.
const RecentFile Newest{QUrl::fromLocalFile(QStringLiteral("/library/newest [n3w].mp4")),
                        QStringLiteral("newest [n3w].mp4"), QStringLiteral("n3w")};

} // namespace

TEST(PreviewTargetTest, WithoutAPickTheNewestFileIsPreviewed)
{
    const QList<QueueItem> items{finished(QStringLiteral("old [abc123].mp4"))};
    for (const QUuid &pick : {QUuid(), QUuid::createUuid()}) { // none, and a row that has left
        EXPECT_EQ(PreviewTarget::previewedItem(items, pick), nullptr);
        EXPECT_EQ(PreviewTarget::fileURL(items, pick, Newest), Newest.file);
        EXPECT_EQ(PreviewTarget::filename(items, pick, Newest), Newest.filename);
        EXPECT_EQ(PreviewTarget::videoId(items, pick, Newest), QStringLiteral("n3w"));
    }
    // With no row and no newest file there is nothing to preview, and the answer is no value
    // instead of an empty address.
    EXPECT_EQ(PreviewTarget::fileURL({}, {}, RecentFile{}), std::nullopt);
}

TEST(PreviewTargetTest, APickedRowNamesItsOwnFileAndBracketedId)
{
    // The id is the text between an opening bracket and the closing one after it, so the stray ]
    // before [xyz] is passed over. Without a complete pair the id is empty; it does not fall back
    // to n3w, which belongs to another file.
    const struct
    {
        const char *filename;
        const char *videoId;
    } cases[] = {
        {"creator - a clip [abc123] (2024-01-01).mp4", "abc123"},
        {"no brackets here.mp4", ""},
        {"title with ] early [xyz].mp4", "xyz"},
        {"open only [abc.mp4", ""},
        {"[] empty.mp4", ""},
    };
    for (const auto &c : cases) {
        const QueueItem item = finished(QString::fromUtf8(c.filename));
        const QList<QueueItem> items{item};
        EXPECT_EQ(PreviewTarget::fileURL(items, item.id, Newest), item.fileURL);
        EXPECT_EQ(PreviewTarget::filename(items, item.id, Newest), item.filename);
        EXPECT_EQ(PreviewTarget::videoId(items, item.id, Newest), QString::fromUtf8(c.videoId)) << c.filename;
    }
}

TEST(PreviewTargetTest, APickedRowOfTheNewestFileUsesTheRecordedVideoId)
{
    QueueItem item = finished(QStringLiteral("newest [n3w].mp4"));
    // The row is recognised as the newest file by its address. Its changed name has no brackets,
    // so reading the id from the name would give an empty one.
    item.fileURL = Newest.file;
    item.filename = QStringLiteral("renamed without id.mp4");
    EXPECT_EQ(PreviewTarget::videoId({item}, item.id, Newest), QStringLiteral("n3w"));
}

// Case must not matter, so JPG and MP3 count like jpg and mp3. Video files and names without an
// extension are neither image nor music.
TEST(PreviewTargetTest, ImagesAndMusicAreToldByTheLowerCasedExtension)
{
    const struct
    {
        const char *path;
        bool image;
        bool music;
    } cases[] = {
        {"/a/photo.JPG", true, false}, {"/a/photo.avif", true, false}, {"/a/clip.webm", false, false},
        {"/a/song.MP3", false, true},  {"/a/song.ogg", false, true},   {"/a/song.flac", false, true},
        {"/a/clip.mp4", false, false}, {"/a/noext", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PreviewTarget::isImageFile(QString::fromUtf8(c.path)), c.image) << c.path;
        EXPECT_EQ(PreviewTarget::isMusicTagFile(QString::fromUtf8(c.path)), c.music) << c.path;
    }
}

TEST(PreviewTargetTest, TheNameLineSplitsAtTheLastDotAndCutsLongBases)
{
    const QString base35 = QString(35, QLatin1Char('a'));
    // One character over the limit of 35. The b is what gets cut, so the expected base is base35
    // again, with the flag for a cut name set.
    const QString base36 = base35 + QLatin1Char('b');
    // Thirty-six accented letters, each a letter and a combining accent: one character to the
    // reader, two code units here.
    QString accented;
    // Makes 72 code units, of which the first 70 are 35 whole letters. A cut after 35 units would
    // keep 17 letters and an e stripped of its accent.
    for (int i = 0; i < 36; ++i)
        accented += QStringLiteral("e\u0301");
    const struct
    {
        QString name;
        PreviewTarget::NameLine line;
    } cases[] = {
        {base35 + QStringLiteral(".mp4"), {base35, QStringLiteral(".mp4"), false}},
        {base36 + QStringLiteral(".mp4"), {base35, QStringLiteral(".mp4"), true}},
        {QStringLiteral("archive.tar.gz"), {QStringLiteral("archive.tar"), QStringLiteral(".gz"), false}},
        {QStringLiteral("no dot"), {QStringLiteral("no dot"), QString(), false}},
        {QStringLiteral(".hidden"), {QString(), QStringLiteral(".hidden"), false}},
        {accented + QStringLiteral(".mp3"), {accented.left(70), QStringLiteral(".mp3"), true}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PreviewTarget::nameLine(c.name), c.line) << qPrintable(c.name);
}
