#include "core/adoption/BatchRename.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace BatchRename;

namespace {

BatchItem item(const QString &filename)
{
    BatchItem i;
    i.filename = filename;
    return i;
}

BatchItem titled(const QString &filename, const QString &title, const QString &id = "abcdefghijk")
{
    BatchItem i = item(filename);
    i.youtubeTitle = title;
    i.youtubeId = id;
    return i;
}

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

TEST(BatchRenameRules, SuggestedFilename)
{
    const QString longTitle = QString("word ").repeated(40); // 200 characters
    struct Case
    {
        const char *name;
        BatchItem item;
        QString expected;
    };
    BatchItem both = titled("track.mp3", "Video Title");
    both.isAudioFile = true;
    both.audioArtist = "Band";
    const Case cases[] = {
        {"handle, title and id", titled("@somechannel - clip 4.mp4", "My: Title?"),
         "@somechannel - My Title [abcdefghijk].mp4"},
        {"handle stops at the hyphen", titled("@user-name clip.mp4", "T"), "@user - T [abcdefghijk].mp4"},
        {"handle before ' - '", titled("@ - x.mp4", "T"), "@ - T [abcdefghijk].mp4"},
        {"no handle", titled("plain clip.mp4", "T"), "T [abcdefghijk].mp4"},
        {"no id", titled("plain clip.mp4", "T", ""), "T.mp4"},
        {"title cut to 120", titled("a.mp4", longTitle, ""), QString("word ").repeated(24).trimmed() + ".mp4"},
        {"title of forbidden characters", titled("old:name.mp4", " /:*? <>|\" "), "old name [abcdefghijk].mp4"},
        {"everything empty", titled("?.mp4", "?"), "[abcdefghijk].mp4"},
        {"a leading full stop never hides the file", titled("a.mp4", ".Hidden World tour", "HiddenWrld1"),
         "Hidden World tour [HiddenWrld1].mp4"},
        {"nor do leading dots and blanks", titled("a.mp4", ".. dots title \u2026", ""), "dots title \u2026.mp4"},
        {"a title of dots alone keeps the name", audio("t.wav", "..", ""), "t.wav"},
        {"room is left for the tag's temporary copy", titled("a.mp4", QString(120, QChar(0x65E5)), ""),
         QString(78, QChar(0x65E5)) + ".mp4"},
        {"video title wins over audio", both, "Video Title [abcdefghijk].mp3"},
        {"artist only", audio("track01.wav", "Band", ""), "Band.wav"},
        {"artist and title", audio("track01.wav", "Band", "Song/Two"), "Band - Song Two.wav"},
        {"no extension", audio("track01", "Band", ""), "Band"},
        {"audio of forbidden characters", audio("t.wav", "?", ""), "t.wav"},
        {"photo keeps its name", item("IMG_1.jpg"), "IMG_1.jpg"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(suggestedFilename(c.item), c.expected) << c.name;
}

TEST(BatchRenameRules, SanitizeAndHandle)
{
    EXPECT_EQ(sanitize("  a\t\nb  |c "), "a b c");
    EXPECT_EQ(sanitize(QString(119, 'x') + " y"), QString(119, 'x'));
    EXPECT_EQ(sanitize(QString(120, 'x')), QString(120, 'x'));
    EXPECT_EQ(filenameHandle("@chan clip"), "@chan");
    EXPECT_EQ(filenameHandle("clip - @chan"), "");
    EXPECT_EQ(filenameHandle("plain"), "");
}

TEST(BatchRenameRules, BlockedReasonPrecedence)
{
    struct Case
    {
        const char *name;
        std::function<void(BatchItem &)> set;
        const char *reason;
    };
    const Case cases[] = {
        {"stock beats logged", [](BatchItem &i) { i.stockProvider = "Pond5"; i.alreadyLogged = true; },
         "blocked: stock/wire/handout files are never renamed"},
        {"wire", [](BatchItem &i) { i.isWire = true; }, "blocked: stock/wire/handout files are never renamed"},
        {"handout", [](BatchItem &i) { i.handoutType = "EPK"; }, "blocked: stock/wire/handout files are never renamed"},
        {"logged beats adopted",
         [](BatchItem &i) { i.alreadyLogged = true; i.status = BatchItem::Status::Adopted; }, "blocked: already logged"},
        {"adopted", [](BatchItem &i) { i.status = BatchItem::Status::Adopted; }, "blocked: already adopted"},
        {"free", [](BatchItem &) {}, ""},
    };
    for (const Case &c : cases) {
        BatchItem i = titled("c.mp4", "T");
        c.set(i);
        EXPECT_EQ(blockedReason(i), c.reason) << c.name;
    }
}

TEST(BatchRenameRules, PreviewTicksOnlyAllowedChanges)
{
    BatchItem stock = titled("s.mp4", "T");
    stock.stockProvider = "Pond5";
    const QList<BatchItem> items{titled("a.mp4", "A"), item("same.jpg"), stock};
    QList<RenameCandidate> candidates = prepareRenamePreview(items);
    ASSERT_EQ(candidates.size(), 3);
    EXPECT_TRUE(candidates[0].selected);
    EXPECT_EQ(candidates[0].itemId, items[0].id);
    EXPECT_FALSE(candidates[1].selected);
    EXPECT_EQ(candidates[1].newName, "same.jpg");
    EXPECT_FALSE(candidates[2].selected);
    EXPECT_EQ(candidates[2].newName, "T [abcdefghijk].mp4");
    EXPECT_EQ(selectedCount(candidates), 1);
    EXPECT_EQ(applyLabel(selectedCount(candidates)), "apply 1 rename");
    candidates[0].selected = false;
    EXPECT_EQ(applyLabel(selectedCount(candidates)), "apply 0 renames");
    EXPECT_EQ(applyLabel(3), "apply 3 renames");
    EXPECT_EQ(renamedStatus(1), "renamed 1 file");
    EXPECT_EQ(renamedStatus(4), "renamed 4 files");
}

TEST_F(BatchRenameFiles, TwoIdenticalProposalsRenameOneFileAndLeaveTheOther)
{
    const QString first = writeFile("in/one.mp4", "one");
    const QString second = writeFile("in/two.mp4", "two");
    QList<BatchItem> items{titled("one.mp4", "Same"), titled("two.mp4", "Same")};
    items[0].url = first;
    items[1].url = second;
    const int renamed = applyRenames(prepareRenamePreview(items), items);
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(renamedStatus(renamed), "renamed 1 file");
    EXPECT_EQ(items[0].filename, "Same [abcdefghijk].mp4");
    EXPECT_EQ(items[0].url, homePath("in/Same [abcdefghijk].mp4"));
    EXPECT_EQ(readFile(items[0].url), "one");
    EXPECT_EQ(items[1].filename, "two.mp4");
    EXPECT_EQ(readFile(second), "two");
}

TEST_F(BatchRenameFiles, SkipsVanishedItemsMissingFilesAndNamesLeavingTheFolder)
{
    const QString file = writeFile("in/a.mp4", "a");
    QList<BatchItem> items{item("a.mp4"), item("gone.mp4")};
    items[0].url = file;
    items[1].url = homePath("in/gone.mp4");
    QList<RenameCandidate> candidates = prepareRenamePreview(items);
    for (RenameCandidate &c : candidates)
        c.selected = true;
    candidates[0].newName = "../escaped.mp4";
    candidates[1].newName = "found.mp4";
    RenameCandidate vanished;
    vanished.itemId = QUuid::createUuid();
    vanished.newName = "x.mp4";
    vanished.selected = true;
    candidates << vanished;
    EXPECT_EQ(applyRenames(candidates, items), 0);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(homePath("escaped.mp4")));
    EXPECT_EQ(items[0].filename, "a.mp4");
}

TEST_F(BatchRenameFiles, ACaseOnlyRenameSucceeds)
{
    const QString file = writeFile("in/clip.mp4", "c");
    QList<BatchItem> items{item("clip.mp4")};
    items[0].url = file;
    QList<RenameCandidate> candidates = prepareRenamePreview(items);
    candidates[0].newName = "Clip.mp4";
    candidates[0].selected = true;
    EXPECT_EQ(applyRenames(candidates, items), 1);
    EXPECT_TRUE(QFile::exists(homePath("in/Clip.mp4")));
}
