#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/main/rules/SourceDetails.h"

#include "TempHome.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SourceDetailsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The fake writer answers with a finished future, so a requested write is already in the
        // list when the future is returned and no test has to wait for it.
        details.setTagWriterForTesting([this](const MusicTagInfo &tags, const QString &path) {
            written.append({tags, path});
            return QtFuture::makeReadyFuture(true);
        });
    }

    void openWithTitle(const QString &title)
    {
        // Opening comes first because it resets the draft; the other way round the title would be
        // lost.
        details.open();
        OriginalSourceDraft draft;
        draft.title = title;
        details.setDraft(draft);
    }

    // The base class is constructed before its members, which is what lets library() be called in
    // this initialiser.
    SourceDetails details{library()};
    QList<std::pair<MusicTagInfo, QString>> written;
    const MusicTagInfo track{QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("LP"), QStringLiteral("1984")};
};

} // namespace

TEST(SourceDetailsKeyTest, TheVideoIdKeysTheRecordElseTheFileName)
{
    // An id wins even when a file name is given too; without one the name gets the prefix
    // "filename::", and the key type tells the two apart.
    EXPECT_EQ(SourceDetails::keyFor({QStringLiteral("abc123"), QStringLiteral("x [abc123].mp4"), {}}),
              (SourceDetails::Key{QStringLiteral("abc123"), QStringLiteral("video_id")}));
    EXPECT_EQ(SourceDetails::keyFor({QString(), QStringLiteral("outside clip.mov"), {}}),
              (SourceDetails::Key{QStringLiteral("filename::outside clip.mov"), QStringLiteral("filename")}));
}

TEST_F(SourceDetailsTest, SaveStoresThePopulatedDraftUnderTheClipsKey)
{
    details.open();
    OriginalSourceDraft yearOnly;
    yearOnly.year = QStringLiteral("1977");
    details.setDraft(yearOnly);
    // A year alone does not count as a populated draft, whereas the title set next is enough.
    EXPECT_FALSE(details.canSave());

    openWithTitle(QStringLiteral("A Film"));
    ASSERT_TRUE(details.canSave());
    details.save({QString(), QStringLiteral("picked row.mp4"), homePath(QStringLiteral("picked row.mp4"))});
    EXPECT_FALSE(details.isPopoverOpen());
    // This clip has no id, so its record must be found by file name.
    const std::optional<OriginalSource> stored = library().originalSources().lookupFilename(QStringLiteral("picked row.mp4"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, QStringLiteral("A Film"));
    EXPECT_EQ(stored->keyType, QStringLiteral("filename"));

    openWithTitle(QStringLiteral("Another"));
    details.save({QStringLiteral("vid-9zq"), QStringLiteral("x [vid-9zq].mp4"), {}});
    // Only the id is passed, so a record stored under the file name would not satisfy this lookup.
    const std::optional<OriginalSource> byId = library().originalSources().lookup(QStringLiteral("vid-9zq"), std::nullopt);
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->keyType, QStringLiteral("video_id"));
}

TEST_F(SourceDetailsTest, MusicTagsGoOnlyIntoAudioFilesThatCarryThem)
{
    const struct
    {
        const char *file;
        // "a.M4A" shows that the extension is matched without regard to case, and "a.mp4" that a
        // video file is left alone.
        bool written;
    } cases[] = {{"a.mp3", true}, {"a.M4A", true}, {"a.aac", true}, {"a.flac", true}, {"a.ogg", true},
                 {"a.mp4", false}, {"a.wav", false}};
    for (const auto &c : cases) {
        // Emptied for each case, so the expected size is 1 or 0 and not a running total.
        written.clear();
        openWithTitle(QStringLiteral("Song"));
        details.setPendingMusicTags(track);
        const QString path = homePath(QString::fromUtf8(c.file));
        details.save({QString(), QString::fromUtf8(c.file), path});
        EXPECT_EQ(written.size(), c.written ? 1 : 0) << c.file;
        if (c.written && !written.isEmpty()) {
            EXPECT_EQ(written.first().first, track);
            EXPECT_EQ(written.first().second, path);
        }
        // The tags are used up by a save with a file, even for "a.mp4" and "a.wav", where nothing
        // was written.
        EXPECT_FALSE(details.pendingMusicTags()) << c.file;
    }

    // Without a previewed file the tags wait.
    openWithTitle(QStringLiteral("Song"));
    details.setPendingMusicTags(track);
    details.save({QStringLiteral("id1"), QString(), std::nullopt});
    EXPECT_TRUE(details.pendingMusicTags());
}

TEST_F(SourceDetailsTest, OpeningAgainDropsTheUnsavedDraftAndTags)
{
    openWithTitle(QStringLiteral("unsaved"));
    details.setPendingMusicTags(track);
    details.close();
    EXPECT_EQ(details.draft().title, QStringLiteral("unsaved")); // closing keeps it until the next click
    details.open();
    EXPECT_TRUE(details.isPopoverOpen());
    EXPECT_EQ(details.draft(), OriginalSourceDraft());
    EXPECT_FALSE(details.pendingMusicTags());
}

TEST_F(SourceDetailsTest, AFailedWriteKeepsThePopoverOpenWithTheDraft)
{
    // The library folder lies below a regular file, so its data folder cannot be made.
    settings().setDownloadFolderPath(writeFile(QStringLiteral("blocker"), "x") + QStringLiteral("/library"));
    openWithTitle(QStringLiteral("Kept"));
    details.setPendingMusicTags(track);
    details.save({QStringLiteral("id-fail"), QStringLiteral("song.mp3"), homePath(QStringLiteral("song.mp3"))});
    EXPECT_TRUE(details.isPopoverOpen());
    EXPECT_TRUE(details.saveFailed());
    EXPECT_EQ(details.draft().title, QStringLiteral("Kept"));
    EXPECT_TRUE(details.pendingMusicTags());
    // "song.mp3" could carry the tags, yet none are written: a record that cannot be stored also
    // holds back the tags.
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(SourceDetailsTest, TheControlIsHighlightedForAWhileEachTimeTheRowShows)
{
    details.setHighlightDelayForTesting(20);
    details.actionRowShown();
    // Checked before the event loop runs again; the wait below then runs the loop so the highlight
    // can end.
    EXPECT_TRUE(details.isHighlighted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !details.isHighlighted(); }, kEventLimitMs));
}
