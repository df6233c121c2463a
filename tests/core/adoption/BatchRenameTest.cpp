/*
 * Checks how batch items get new filenames, from the proposed name up to the rename on disk. The
 * rule tests build items in memory and call the naming functions directly. The file tests write
 * small files, turn their items into candidates with prepareRenamePreview, and hand both to
 * applyRenames. That call acts on ticked candidates and writes the new filename and url back into
 * the items, so url must hold a real path before it runs.
 */
#include "core/adoption/BatchRename.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace BatchRename;

namespace {

// Leaves every field but the name at its default, so tests that touch the disk must set url
// themselves.
BatchItem item(const QString &filename)
{
    BatchItem i;
    i.filename = filename;
    return i;
}

// The default id has eleven characters, like a YouTube id, and returns in the expected names as
// "[abcdefghijk]". The "no id" case replaces it and expects no brackets.
BatchItem titled(const QString &filename, const QString &title, const QString &id = QStringLiteral("abcdefghijk"))
{
    BatchItem i = item(filename);
    i.youtubeTitle = title;
    i.youtubeId = id;
    return i;
}

// Sets no video title or id, so a new name can only come from the tags.
BatchItem audio(const QString &filename, const QString &artist, const QString &title)
{
    BatchItem i = item(filename);
    i.isAudioFile = true;
    i.audioArtist = artist;
    i.audioTitle = title;
    return i;
}

class BatchRenameFiles : public TempHomeTest
{
};

} // namespace

// Names are limited in bytes as well as characters. U+65E5 takes three bytes in UTF-8, so 120 of
// them would need 360. The 78 that are kept take 234, or 238 with ".mp4", which leaves 17 bytes
// below the 255 that many file systems allow for a name.
TEST(BatchRenameRules, SuggestedFilename)
{
    // The cut at 120 falls right after the 24th "word ", and the blank it leaves at the end is
    // trimmed, so the expected stem has 119 characters.
    const QString longTitle = QStringLiteral("word ").repeated(40); // 200 characters
    struct Case
    {
        const char *name;
        BatchItem item;
        QString expected;
    };
    // Neither helper can set a video title and an audio artist together, so this item is built by
    // hand. "Band" must not appear in its new name.
    BatchItem both = titled(QStringLiteral("track.mp3"), QStringLiteral("Video Title"));
    both.isAudioFile = true;
    both.audioArtist = QStringLiteral("Band");
    // The parts are joined as handle, title, id in brackets and the old extension. If nothing
    // usable is left of the title, the sanitized old stem replaces it, so "old:name.mp4" gives
    // "old name [abcdefghijk].mp4". If the stem is empty too, the id stands alone.
    const Case cases[] = {
        {"handle, title and id", titled(QStringLiteral("@somechannel - clip 4.mp4"), QStringLiteral("My: Title?")),
         QStringLiteral("@somechannel - My Title [abcdefghijk].mp4")},
        {"handle stops at the hyphen", titled(QStringLiteral("@user-name clip.mp4"), QStringLiteral("T")), QStringLiteral("@user - T [abcdefghijk].mp4")},
        {"handle before ' - '", titled(QStringLiteral("@ - x.mp4"), QStringLiteral("T")), QStringLiteral("@ - T [abcdefghijk].mp4")},
        {"no handle", titled(QStringLiteral("plain clip.mp4"), QStringLiteral("T")), QStringLiteral("T [abcdefghijk].mp4")},
        {"no id", titled(QStringLiteral("plain clip.mp4"), QStringLiteral("T"), QStringLiteral("")), QStringLiteral("T.mp4")},
        {"title cut to 120", titled(QStringLiteral("a.mp4"), longTitle, QStringLiteral("")), QStringLiteral("word ").repeated(24).trimmed() + QStringLiteral(".mp4")},
        {"title of forbidden characters", titled(QStringLiteral("old:name.mp4"), QStringLiteral(" /:*? <>|\" ")), QStringLiteral("old name [abcdefghijk].mp4")},
        {"everything empty", titled(QStringLiteral("?.mp4"), QStringLiteral("?")), QStringLiteral("[abcdefghijk].mp4")},
        {"a leading full stop never hides the file", titled(QStringLiteral("a.mp4"), QStringLiteral(".Hidden World tour"), QStringLiteral("HiddenWrld1")),
         QStringLiteral("Hidden World tour [HiddenWrld1].mp4")},
        {"nor do leading dots and blanks", titled(QStringLiteral("a.mp4"), QStringLiteral(".. dots title \u2026"), QStringLiteral("")), QStringLiteral("dots title \u2026.mp4")},
        {"a title of dots alone keeps the name", audio(QStringLiteral("t.wav"), QStringLiteral(".."), QStringLiteral("")), QStringLiteral("t.wav")},
        {"room is left for the tag's temporary copy", titled(QStringLiteral("a.mp4"), QString(120, QChar(0x65E5)), QStringLiteral("")),
         QString(78, QChar(0x65E5)) + QStringLiteral(".mp4")},
        {"video title wins over audio", both, QStringLiteral("Video Title [abcdefghijk].mp3")},
        {"artist only", audio(QStringLiteral("track01.wav"), QStringLiteral("Band"), QStringLiteral("")), QStringLiteral("Band.wav")},
        {"artist and title", audio(QStringLiteral("track01.wav"), QStringLiteral("Band"), QStringLiteral("Song/Two")), QStringLiteral("Band - Song Two.wav")},
        {"no extension", audio(QStringLiteral("track01"), QStringLiteral("Band"), QStringLiteral("")), QStringLiteral("Band")},
        {"audio of forbidden characters", audio(QStringLiteral("t.wav"), QStringLiteral("?"), QStringLiteral("")), QStringLiteral("t.wav")},
        {"photo keeps its name", item(QStringLiteral("IMG_1.jpg")), QStringLiteral("IMG_1.jpg")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(suggestedFilename(c.item), c.expected) << c.name;
}

// The cut comes before the last trim: 119 x and " y" make 121 characters, the cut keeps the x and
// the blank, and the trim then drops the blank.
TEST(BatchRenameRules, SanitizeAndHandle)
{
    EXPECT_EQ(sanitize(QStringLiteral("  a\t\nb  |c ")), QStringLiteral("a b c"));
    EXPECT_EQ(sanitize(QString(119, u'x') + QStringLiteral(" y")), QString(119, u'x'));
    EXPECT_EQ(sanitize(QString(120, u'x')), QString(120, u'x'));
    EXPECT_EQ(filenameHandle(QStringLiteral("@chan clip")), QStringLiteral("@chan"));
    // A handle counts only at the start of the name.
    EXPECT_EQ(filenameHandle(QStringLiteral("clip - @chan")), QStringLiteral(""));
    EXPECT_EQ(filenameHandle(QStringLiteral("plain")), QStringLiteral(""));
}

// Rows with two blocks set fix the order of the reasons: stock before logged, logged before
// adopted. An empty reason means the rename is allowed.
TEST(BatchRenameRules, BlockedReasonPrecedence)
{
    struct Case
    {
        const char *name;
        std::function<void(BatchItem &)> set;
        const char *reason;
    };
    const Case cases[] = {
        {"stock beats logged", [](BatchItem &i) { i.stockProvider = QStringLiteral("Pond5"); i.alreadyLogged = true; },
         "blocked: stock/wire/handout files are never renamed"},
        {"wire", [](BatchItem &i) { i.isWire = true; }, "blocked: stock/wire/handout files are never renamed"},
        {"handout", [](BatchItem &i) { i.handoutType = QStringLiteral("EPK"); }, "blocked: stock/wire/handout files are never renamed"},
        {"logged beats adopted",
         [](BatchItem &i) { i.alreadyLogged = true; i.status = BatchItem::Status::Adopted; }, "blocked: already logged"},
        {"adopted", [](BatchItem &i) { i.status = BatchItem::Status::Adopted; }, "blocked: already adopted"},
        {"free", [](BatchItem &) {}, ""},
    };
    for (const Case &c : cases) {
        // A new item for each row keeps the flags of one case out of the next.
        BatchItem i = titled(QStringLiteral("c.mp4"), QStringLiteral("T"));
        c.set(i);
        EXPECT_EQ(blockedReason(i), QString::fromUtf8(c.reason)) << c.name;
    }
}

// A tick needs a changed name and no block. The stock item still gets its proposed name, but stays
// unticked.
TEST(BatchRenameRules, PreviewTicksOnlyAllowedChanges)
{
    BatchItem stock = titled(QStringLiteral("s.mp4"), QStringLiteral("T"));
    stock.stockProvider = QStringLiteral("Pond5");
    const QList<BatchItem> items{titled(QStringLiteral("a.mp4"), QStringLiteral("A")), item(QStringLiteral("same.jpg")), stock};
    QList<RenameCandidate> candidates = prepareRenamePreview(items);
    ASSERT_EQ(candidates.size(), 3);
    EXPECT_TRUE(candidates[0].selected);
    EXPECT_EQ(candidates[0].itemId, items[0].id);
    EXPECT_FALSE(candidates[1].selected);
    EXPECT_EQ(candidates[1].newName, QStringLiteral("same.jpg"));
    EXPECT_FALSE(candidates[2].selected);
    EXPECT_EQ(candidates[2].newName, QStringLiteral("T [abcdefghijk].mp4"));
    EXPECT_EQ(selectedCount(candidates), 1);
    EXPECT_EQ(applyLabel(selectedCount(candidates)), QStringLiteral("apply 1 rename"));
    // The count follows the ticks as they are now, without a new preview, and zero takes the
    // plural.
    candidates[0].selected = false;
    EXPECT_EQ(applyLabel(selectedCount(candidates)), QStringLiteral("apply 0 renames"));
    EXPECT_EQ(applyLabel(3), QStringLiteral("apply 3 renames"));
    EXPECT_EQ(renamedStatus(1), QStringLiteral("renamed 1 file"));
    EXPECT_EQ(renamedStatus(4), QStringLiteral("renamed 4 files"));
}

// Both items propose "Same [abcdefghijk].mp4" in one folder. The first takes it; the second must
// find it in use and stay as it is, or it would overwrite the first file.
TEST_F(BatchRenameFiles, TwoIdenticalProposalsRenameOneFileAndLeaveTheOther)
{
    const QString first = writeFile(QStringLiteral("in/one.mp4"), "one");
    const QString second = writeFile(QStringLiteral("in/two.mp4"), "two");
    QList<BatchItem> items{titled(QStringLiteral("one.mp4"), QStringLiteral("Same")), titled(QStringLiteral("two.mp4"), QStringLiteral("Same"))};
    items[0].url = first;
    items[1].url = second;
    const int renamed = applyRenames(prepareRenamePreview(items), items);
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(renamedStatus(renamed), QStringLiteral("renamed 1 file"));
    // The item has to follow its file, since the old path no longer leads anywhere.
    EXPECT_EQ(items[0].filename, QStringLiteral("Same [abcdefghijk].mp4"));
    EXPECT_EQ(items[0].url, homePath(QStringLiteral("in/Same [abcdefghijk].mp4")));
    EXPECT_EQ(readFile(items[0].url), "one");
    EXPECT_EQ(items[1].filename, QStringLiteral("two.mp4"));
    EXPECT_EQ(readFile(second), "two");
}

TEST_F(BatchRenameFiles, SkipsVanishedItemsMissingFilesAndNamesLeavingTheFolder)
{
    const QString file = writeFile(QStringLiteral("in/a.mp4"), "a");
    QList<BatchItem> items{item(QStringLiteral("a.mp4")), item(QStringLiteral("gone.mp4"))};
    items[0].url = file;
    items[1].url = homePath(QStringLiteral("in/gone.mp4"));
    QList<RenameCandidate> candidates = prepareRenamePreview(items);
    // The preview ticks neither item because their names do not change. Ticking them here makes
    // sure that applyRenames itself has to turn them down.
    for (RenameCandidate &c : candidates)
        c.selected = true;
    // From the folder "in" this would land one level up, at the path checked below.
    candidates[0].newName = QStringLiteral("../escaped.mp4");
    candidates[1].newName = QStringLiteral("found.mp4");
    // A random id that belongs to no item stands for one that left the list after the preview.
    RenameCandidate vanished;
    vanished.itemId = QUuid::createUuid();
    vanished.newName = QStringLiteral("x.mp4");
    vanished.selected = true;
    candidates << vanished;
    EXPECT_EQ(applyRenames(candidates, items), 0);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(homePath(QStringLiteral("escaped.mp4"))));
    EXPECT_EQ(items[0].filename, QStringLiteral("a.mp4"));
}

// On a file system that ignores case, "Clip.mp4" already seems to exist, because it is the very
// file being renamed. The check for taken names must let it through.
TEST_F(BatchRenameFiles, ACaseOnlyRenameSucceeds)
{
    const QString file = writeFile(QStringLiteral("in/clip.mp4"), "c");
    QList<BatchItem> items{item(QStringLiteral("clip.mp4"))};
    items[0].url = file;
    QList<RenameCandidate> candidates = prepareRenamePreview(items);
    candidates[0].newName = QStringLiteral("Clip.mp4");
    candidates[0].selected = true;
    EXPECT_EQ(applyRenames(candidates, items), 1);
    EXPECT_TRUE(QFile::exists(homePath(QStringLiteral("in/Clip.mp4"))));
}
