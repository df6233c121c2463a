/*
 * Checks what is recognised about a file from the source address embedded in it, the text of the
 * download log and a title lookup in the store. The helpers build log texts through CSVLogger, so
 * the rows have the layout the logger writes. The title is sought first in the row with the
 * address's video id, then in the store, then in the row with the same address. The last test
 * covers the result line for a file without an embedded address.
 */
#include "core/adoption/TagCheck.h"
#include "core/records/CSVLogger.h"

#include <gtest/gtest.h>

namespace {

using KnownFileCheck::Recognition;
using MetadataTagger::EmbeddedSourceURL;

// Both addresses carry the same id in different forms, so a log row with one can be found from the
// other by id but not by comparing addresses.
const QString kWatch = QStringLiteral("https://www.youtube.com/watch?v=Ab3dE6gH9jK");
const QString kShort = QStringLiteral("https://youtu.be/Ab3dE6gH9jK");

// Only the cells that the lookups depend on are parameters; the dates and the file name are the
// same in each row.
QString row(const QString &handle, const QString &displayName, const QString &title, const QString &url,
            const QString &videoId)
{
    return CSVLogger::formatRow({.downloadDate = QStringLiteral("2024-05-01 10:00"),
                                 .row = {.handle = handle,
                                         .displayName = displayName,
                                         .title = title,
                                         .url = url,
                                         .uploadDate = QStringLiteral("2024-02-03"),
                                         .videoId = videoId,
                                         .filename = QStringLiteral("file.mp4")}});
}

// An empty list gives a log that was read but holds just its header, which is a different case
// from a log that could not be read.
QString logOf(const QStringList &rows)
{
    return (QStringList{QString(CSVLogger::header)} + rows).join(u'\n') + u'\n';
}

// The store knows one id.
QString storeTitle(const QString &id)
{
    // An unknown id gives a null string, which stands for "no title in the store".
    return id == QLatin1String("Ab3dE6gH9jK") ? QStringLiteral("Storm (1999) dir. A. Lee") : QString();
}

} // namespace

// Each case fixes title, id, metadata and result line together, because they can come from
// different places. With no row for the id, the store gives the title but fetchedVideoId stays
// empty, while the rebuilt metadata still takes its id from the address.
TEST(TagCheckTest, TitleFromTheIdsRowThenTheStoreThenTheAddressRow)
{
    const struct
    {
        const char *name;
        // The flag tells the tagger's own mark (true) from a plain key (false). It changes the
        // wording of the result line, not the title that is found.
        EmbeddedSourceURL embedded;
        // No value stands for an unreadable log. Then the store is not asked either: the last case
        // has an id that storeTitle knows, yet its title stays empty.
        std::optional<QString> log;
        const char *title;
        const char *videoId;      // fetchedVideoId
        const char *metadataId;   // nullptr: no metadata rebuilt
        const char *line;
    } cases[] = {
        {"tagged, the id's row titled",
         {kWatch, true},
         logOf({row(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("Other clip"), QStringLiteral("https://x.example"), QStringLiteral("Zz9yX8wV7uT")),
                row(QStringLiteral("newsdesk"), QStringLiteral("News Desk"), QStringLiteral("Storm surge"), kWatch, QStringLiteral("Ab3dE6gH9jK"))}),
         "Storm surge", "Ab3dE6gH9jK", "Ab3dE6gH9jK", "already tagged: Storm surge"},
        {"a plain key",
         {kShort, false},
         logOf({row(QStringLiteral("newsdesk"), QStringLiteral("News Desk"), QStringLiteral("Storm surge"), kWatch, QStringLiteral("Ab3dE6gH9jK"))}),
         "Storm surge", "Ab3dE6gH9jK", "Ab3dE6gH9jK", "embedded source found: Storm surge"},
        {"no row for the id: the store's line, the id only in the metadata",
         {kWatch, true}, logOf({}), "Storm (1999) dir. A. Lee", "", "Ab3dE6gH9jK",
         "already tagged: Storm (1999) dir. A. Lee"},
        {"an address without id, logged as it stands",
         {QStringLiteral("https://news.example/clip/7"), true},
         logOf({row(QStringLiteral("desk"), QStringLiteral("Desk"), QStringLiteral("Harbour fire"), QStringLiteral("https://news.example/clip/7"), QStringLiteral("news-7"))}),
         "Harbour fire", "news-7", "news-7", "already tagged: Harbour fire"},
        {"an address without id, not logged",
         {QStringLiteral("https://news.example/clip/8"), true}, logOf({}), "", "", nullptr, "this file is already tagged"},
        {"a plain key without id, not logged",
         {QStringLiteral("https://news.example/clip/8"), false}, logOf({}), "", "", nullptr,
         "found source URL in file metadata"},
        {"a titled row with a \"NA\" id, address without id",
         {QStringLiteral("https://news.example/clip/9"), true},
         logOf({row(QStringLiteral("desk"), QStringLiteral("Desk"), QStringLiteral("Quay"), QStringLiteral("https://news.example/clip/9"), QStringLiteral("NA"))}), "Quay", "", nullptr,
         "already tagged: Quay"},
        {"the log unreadable: the address and the plain line", {kWatch, true}, std::nullopt, "", "", nullptr,
         "this file is already tagged"},
    };
    for (const auto &c : cases) {
        // The file name matters as well: its extension decides the codec in the rebuilt metadata.
        const Recognition found = TagCheck::recognise(c.embedded, c.log, QStringLiteral("clip.mov"), storeTitle);
        EXPECT_EQ(found.sourceURL, c.embedded.url) << c.name;
        EXPECT_EQ(found.fetchedTitle, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(found.fetchedVideoId, QString::fromUtf8(c.videoId)) << c.name;
        EXPECT_EQ(found.fetchSuccess, QString::fromUtf8(c.line)) << c.name;
        // A null metadataId expects no metadata, so the checks that dereference it must be
        // skipped.
        if (!c.metadataId) {
            EXPECT_FALSE(found.fetchedMetadata) << c.name;
            continue;
        }
        // ASSERT leaves the whole test on failure, so the lines below never dereference missing
        // metadata.
        ASSERT_TRUE(found.fetchedMetadata) << c.name;
        EXPECT_EQ(found.fetchedMetadata->videoId, QString::fromUtf8(c.metadataId)) << c.name;
        // The metadata keeps the embedded address as it stands: the short form stays short even
        // though the matching row logged the long one.
        EXPECT_EQ(found.fetchedMetadata->webpageURL, c.embedded.url) << c.name;
        // The log has no codec column; "clip.mov" gives a video codec here, while "clip.mp3" gives
        // "none" in the next test.
        EXPECT_EQ(found.fetchedMetadata->vcodec, QStringLiteral("avc1")) << c.name;
    }
}

// The row for the id has an empty title, so the search goes on to the row for the address. How
// much that second row replaces depends on whether it is complete.
TEST(TagCheckTest, AnAddressRowReplacesWhatAnUntitledIdRowGave)
{
    const QString log = logOf({
        row(QStringLiteral("first"), QStringLiteral("First"), QStringLiteral(""), QStringLiteral("https://elsewhere.example"), QStringLiteral("Ab3dE6gH9jK")),
        // Too short for the id pass (6 cells); the address pass reads its title only.
        QStringLiteral("2024-05-01 10:00,short,Short,Short title,") + kWatch + QStringLiteral(",2024-01-01"),
    });
    // No store lookup is passed, so the title can come only from the address row. The id and the
    // uploader stay those of the first row, as the short row supplies nothing but its title.
    const Recognition found = TagCheck::recognise({kWatch, true}, log, QStringLiteral("clip.mp3"), {});
    EXPECT_EQ(found.fetchedTitle, QStringLiteral("Short title"));
    EXPECT_EQ(found.fetchedVideoId, QStringLiteral("Ab3dE6gH9jK"));
    ASSERT_TRUE(found.fetchedMetadata);
    EXPECT_EQ(found.fetchedMetadata->uploaderId, QStringLiteral("first"));
    EXPECT_EQ(found.fetchedMetadata->vcodec, QStringLiteral("none"));

    // Now the address row is complete, so it replaces the first row's data as a whole, including
    // the uploader.
    const QString wholeRow = logOf({
        row(QStringLiteral("first"), QStringLiteral("First"), QStringLiteral(""), QStringLiteral("https://elsewhere.example"), QStringLiteral("Ab3dE6gH9jK")),
        row(QStringLiteral("newsdesk"), QStringLiteral(""), QStringLiteral("By address"), kWatch, QStringLiteral("NA")),
    });
    const Recognition replaced = TagCheck::recognise({kWatch, true}, wholeRow, QStringLiteral("clip.mov"), {});
    EXPECT_EQ(replaced.fetchedTitle, QStringLiteral("By address"));
    // The "NA" of the address row counts as no id, and the id found earlier is not kept. Comparing
    // with QString() accepts a null and an empty string alike.
    EXPECT_EQ(replaced.fetchedVideoId, QString());
    ASSERT_TRUE(replaced.fetchedMetadata);
    EXPECT_EQ(replaced.fetchedMetadata->videoId, QStringLiteral("Ab3dE6gH9jK")); // from the address
    EXPECT_EQ(replaced.fetchedMetadata->uploaderId, QStringLiteral("newsdesk"));
    // The display name in the row is empty, so the handle serves as the channel.
    EXPECT_EQ(replaced.fetchedMetadata->channel, QStringLiteral("newsdesk"));
}

// A line comes out only if the first argument is true, the second is empty and the third holds a
// title. The three calls after the first break one of these conditions each and get an empty
// string.
TEST(TagCheckTest, UntaggedFileKnownToTheStoreSaysSo)
{
    EXPECT_EQ(TagCheck::untaggedResultLine(true, QString(), QStringLiteral("Flood Watch (2024) S2E5")),
              QStringLiteral("already captured: Flood Watch (2024) S2E5"));
    EXPECT_EQ(TagCheck::untaggedResultLine(false, QString(), QStringLiteral("Flood Watch")), QString());
    EXPECT_EQ(TagCheck::untaggedResultLine(true, QStringLiteral("shown"), QStringLiteral("Flood Watch")), QString());
    EXPECT_EQ(TagCheck::untaggedResultLine(true, QString(), QString()), QString());
}
