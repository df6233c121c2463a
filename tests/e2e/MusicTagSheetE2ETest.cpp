// The music tag sheet writing into clips the real media processor made; the tags are read back
// with the audio-tag library.
#include "WaitFor.h"
#include "core/records/Library.h"
#include "ui/history/MusicTagSheet.h"

#include "core/media/AudioMetadata.h"
#include "core/tools/ToolLocator.h"
#include "MediaToolTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each test puts a file into the temporary home, opens a sheet for a history entry of that name
// and presses the write button. It then compares the presenter's status text with what the file
// really holds, so the words shown and the work done are checked together.
class MusicTagSheetE2ETest : public MediaToolTest
{
protected:
    // The title given here is already in the sheet when it opens: the test with a located copy
    // types nothing and reads "A song" back from the file. Without `located`, the sheet has only
    // the file name and the library folder to go by.
    std::unique_ptr<MusicTagSheet> sheetFor(const QString &filename, const std::optional<QString> &located = {})
    {
        HistoryEntry entry;
        entry.title = QStringLiteral("A song");
        entry.displayName = QStringLiteral("Uploader");
        entry.filename = filename;
        auto sheet = std::make_unique<MusicTagSheet>(entry, located, homePath(QStringLiteral("library")),
                                                     QSet<QString>{filename}, library().log());
        sheet->show();
        return sheet;
    }

    // As typed by the user (the key helpers send ASCII only).
    static void type(QLineEdit *field, const QString &text)
    {
        // setText() alone emits textChanged but not textEdited, the signal that marks a user's
        // edit, so it is emitted by hand.
        field->setText(text);
        Q_EMIT field->textEdited(text);
    }

    bool writeAndWait(MusicTagSheet &sheet)
    {
        // The spy must exist before the click. If the write ends within the click, the signal is
        // counted already, and waiting for another would run into the time limit.
        QSignalSpy finished(sheet.presenter(), &MusicTagSheetPresenter::writeFinished);
        sheet.writeButton()->click();
        return finished.count() == 1 || finished.wait(kEventLimitMs);
    }

    ImageMetadata::AudioMetadata tagsOf(const QString &path)
    {
        // Tags that cannot be read become an empty record, so the caller's comparisons fail with a
        // readable message instead of reading an empty optional.
        return await(ImageMetadata::readAudioMetadata(path)).value_or(ImageMetadata::AudioMetadata{});
    }

    QString dateTag(const QString &path)
    {
        const QJsonObject tags = formatTags(path);
        // The key is compared in any case, so both "date" and "DATE" are found, whichever the
        // container uses. Without such a key the result is an empty string.
        for (auto it = tags.constBegin(); it != tags.constEnd(); ++it) {
            if (it.key().compare(QLatin1String("date"), Qt::CaseInsensitive) == 0)
                return it.value().toString();
        }
        return {};
    }

    QString clip(const QString &relative, const QString &codec)
    {
        // The clip starts with an album, so a test can tell an album that was kept from one that
        // was cleared.
        return generate(homePath(relative),
                        lavfi(QStringLiteral("sine=frequency=440:duration=2"))
                            + QStringList{QStringLiteral("-c:a"), codec, QStringLiteral("-metadata"),
                                          QStringLiteral("album=Old Album")});
    }
};

} // namespace

TEST_F(MusicTagSheetE2ETest, WritesTheTypedTagsIntoMp3AndFlac)
{
    const std::pair<const char *, const char *> formats[] = {{"song.mp3", "libmp3lame"}, {"song.flac", "flac"}};
    for (const auto &[name, codec] : formats) {
        const QString path = clip(QStringLiteral("library/") + QLatin1String(name), QLatin1String(codec));
        auto sheet = sheetFor(QLatin1String(name));
        // The accented letter lies outside ASCII, so a wrong text encoding on the way into either
        // format would show.
        type(sheet->titleField(), QStringLiteral("Title \u00E9"));
        type(sheet->artistField(), QStringLiteral("Artist"));
        type(sheet->albumField(), QString()); // empty: the file keeps its album
        type(sheet->yearField(), QStringLiteral("2001"));
        ASSERT_TRUE(writeAndWait(*sheet)) << name;
        EXPECT_EQ(sheet->presenter()->writeStatus(), QStringLiteral("done")) << name;
        const ImageMetadata::AudioMetadata tags = tagsOf(path);
        EXPECT_EQ(tags.title, QStringLiteral("Title \u00E9")) << name;
        EXPECT_EQ(tags.artist, QStringLiteral("Artist")) << name;
        EXPECT_EQ(tags.album, QStringLiteral("Old Album")) << name;
        // The audio-tag reader takes the year from ID3 frames only; the container's date tag
        // speaks for both formats.
        EXPECT_EQ(dateTag(path), QStringLiteral("2001")) << name;
        // Hidden files count too, so a working file left beside the song would make this 2. For
        // the same reason the song is removed at the end of each round: otherwise the mp3 would
        // still be there when the flac is counted.
        EXPECT_EQ(QDir(homePath(QStringLiteral("library"))).entryList(QDir::Files | QDir::Hidden).size(), 1) << name;
        QFile::remove(path);
    }
}

TEST_F(MusicTagSheetE2ETest, WritesIntoALocatedCopy)
{
    // This file lies outside the library folder, so the sheet can reach it only through the
    // located path.
    const QString moved = clip(QStringLiteral("elsewhere/moved.mp3"), QStringLiteral("libmp3lame"));
    auto sheet = sheetFor(QStringLiteral("moved.mp3"), moved);
    ASSERT_TRUE(writeAndWait(*sheet));
    EXPECT_EQ(sheet->presenter()->writeStatus(), QStringLiteral("done"));
    EXPECT_EQ(tagsOf(moved).title, QStringLiteral("A song"));
}

TEST_F(MusicTagSheetE2ETest, NeverSaysDoneWhenNothingWasWritten)
{
    // A file the media processor cannot read.
    writeFile(QStringLiteral("library/notes.mp3"), "not audio");
    auto broken = sheetFor(QStringLiteral("notes.mp3"));
    ASSERT_TRUE(writeAndWait(*broken));
    EXPECT_EQ(broken->presenter()->writeStatus(), QStringLiteral("write failed"));
    EXPECT_EQ(readFile(homePath(QStringLiteral("library/notes.mp3"))), QByteArray("not audio"));

    // No media processor at all.
    const QString path = clip(QStringLiteral("library/quiet.mp3"), QStringLiteral("libmp3lame"));
    const QByteArray before = readFile(path);
    ToolLocator none(homePath(QStringLiteral("empty-root")));
    // The locator is replaced for the whole process, and `none` is a local object. It is therefore
    // taken out again before ASSERT_TRUE(ended), which would leave the test on failure and keep a
    // dangling pointer installed. The clip is made beforehand.
    ToolLocator::installForProcess(&none);
    auto without = sheetFor(QStringLiteral("quiet.mp3"));
    const bool ended = writeAndWait(*without);
    ToolLocator::installForProcess(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(without->presenter()->writeStatus(), QStringLiteral("ffmpeg not found"));
    EXPECT_EQ(readFile(path), before);

    // The file only elsewhere on disk, under the same name: not the row's file.
    clip(QStringLiteral("Music/gone.mp3"), QStringLiteral("libmp3lame"));
    // No located path is passed and library/gone.mp3 does not exist. The sheet must report that
    // and not pick up the namesake in Music.
    auto gone = sheetFor(QStringLiteral("gone.mp3"));
    ASSERT_TRUE(writeAndWait(*gone));
    EXPECT_EQ(gone->presenter()->writeStatus(), QStringLiteral("file not found"));
}
