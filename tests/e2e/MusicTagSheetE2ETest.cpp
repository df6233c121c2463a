// The history tab's music-tag sheet writing into a clip the real media processor made.
#include "history/MusicTagSheet.h"

#include "MediaToolTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class MusicTagSheetE2ETest : public MediaToolTest
{
protected:
    std::unique_ptr<MusicTagSheet> sheetFor(const QString &filename)
    {
        HistoryEntry entry;
        entry.title = QStringLiteral("A song");
        entry.filename = filename;
        return std::make_unique<MusicTagSheet>(entry, homePath(QStringLiteral("library")));
    }

    bool writeAndWait(MusicTagSheet &sheet)
    {
        QSignalSpy finished(&sheet, &MusicTagSheet::writeFinished);
        sheet.writeButton()->click();
        return finished.count() == 1 || finished.wait(30000);
    }
};

} // namespace

TEST_F(MusicTagSheetE2ETest, StartsEmptyAndWritesTheFourTags)
{
    generate(homePath(QStringLiteral("library/song.mp3")),
             lavfi(QStringLiteral("sine=frequency=440:duration=2")) + QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
    auto sheet = sheetFor(QStringLiteral("song.mp3"));
    EXPECT_TRUE(sheet->titleField()->text().isEmpty());
    EXPECT_TRUE(sheet->results().isEmpty());
    EXPECT_FALSE(sheet->isSearching());
    EXPECT_FALSE(sheet->isWriting());
    EXPECT_TRUE(sheet->writeStatus().isEmpty());

    sheet->titleField()->setText(QStringLiteral("Title"));
    sheet->artistField()->setText(QStringLiteral("Artist"));
    sheet->albumField()->setText(QStringLiteral("Album"));
    sheet->yearField()->setText(QStringLiteral("2001"));
    ASSERT_TRUE(writeAndWait(*sheet));
    EXPECT_EQ(sheet->writeStatus(), QStringLiteral("done"));
    const QJsonObject tags = formatTags(homePath(QStringLiteral("library/song.mp3")));
    EXPECT_EQ(tags[QStringLiteral("title")].toString(), QStringLiteral("Title"));
    EXPECT_EQ(tags[QStringLiteral("artist")].toString(), QStringLiteral("Artist"));
    EXPECT_EQ(tags[QStringLiteral("album")].toString(), QStringLiteral("Album"));
    EXPECT_EQ(tags[QStringLiteral("date")].toString(), QStringLiteral("2001"));
}

TEST_F(MusicTagSheetE2ETest, SaysSoWhenTheWriteFails)
{
    writeFile(QStringLiteral("library/notes.mp3"), "not audio");
    auto sheet = sheetFor(QStringLiteral("notes.mp3"));
    sheet->titleField()->setText(QStringLiteral("Title"));
    ASSERT_TRUE(writeAndWait(*sheet));
    EXPECT_EQ(sheet->writeStatus(), QStringLiteral("write failed"));

    auto missing = sheetFor(QStringLiteral("gone.mp3"));
    missing->writeButton()->click();
    EXPECT_EQ(missing->writeStatus(), QStringLiteral("file not found"));
}
