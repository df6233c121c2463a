/*
 * Checks how a file is matched to a row of an existing CSV log and what is rebuilt from that row.
 * checkCSVLog looks for a row by video id or by a file name distinctive enough to trust, and
 * applyAlreadyImported turns the found row into an address, a title, an id and metadata. Most
 * cases share the log built by fixtureLog, whose rows are arranged so that a wrong rule picks a
 * wrong row. The helpers for reliable names and for undoing the writer's formula guard are also
 * tested alone.
 */
#include "core/adoption/LogCheck.h"
#include "core/records/CSVLogger.h"

#include <gtest/gtest.h>

namespace {

using LogCheck::CSVImportCandidate;

// A log row as the log writer writes it (formula guard and quoting included).
QString row(const QString &handle, const QString &displayName, const QString &title, const QString &url,
            const QString &uploadDate, const QString &videoId, const QString &filename)
{
    // Going through the real writer keeps the fixture in step with the format: a title such as
    // "Storm, surge" gets its quotes, and a name starting with "=" gets its guard apostrophe.
    return CSVLogger::formatRow({.downloadDate = QStringLiteral("2024-05-01 10:00"),
                                 .row = {.handle = handle,
                                         .displayName = displayName,
                                         .title = title,
                                         .url = url,
                                         .uploadDate = uploadDate,
                                         .videoId = videoId,
                                         .filename = filename,
                                         .projectTag = QStringLiteral("label")}});
}

// One log for every case: rows that must not win come before the row that must.
QString fixtureLog()
{
    // The short row and the apostrophe row are written by hand because the writer would not
    // produce them in this form. The short row carries the same id as the newsdesk row after it,
    // so accepting it would return "Short row" instead of "Storm, surge". The camera row holds
    // exactly the name that is looked up later, to prove that an equal name alone is not enough.
    const QStringList lines{
        QString(CSVLogger::header),
        // Too short to count (7 cells), though its id and name would match.
        QStringLiteral("2024-05-01 10:00,short,Short,Short row,https://a.example/1,2024-01-01,Ab3dE6gH9jK"),
        row(QStringLiteral("newsdesk"), QStringLiteral("News Desk"), QStringLiteral("Storm, surge"), QStringLiteral("https://www.youtube.com/watch?v=Ab3dE6gH9jK"), QStringLiteral("2024-02-03"),
            QStringLiteral("Ab3dE6gH9jK"), QStringLiteral("some other name.mp4")),
        row(QStringLiteral("camera"), QStringLiteral("Camera"), QStringLiteral("Unrelated camera clip"), QStringLiteral("https://b.example/2"), QStringLiteral("2023-01-01"), QStringLiteral("cam1"), QStringLiteral("IMG_1234.MOV")),
        row(QStringLiteral("@NEWSDESK"), QStringLiteral(""), QStringLiteral("Flood footage"), QStringLiteral("https://c.example/3"), QStringLiteral("2024-03-07"), QStringLiteral("NA"),
            QStringLiteral("@NEWSDESK - FLOOD FOOTAGE [A1B2C3] (2024-03-07).MP4")),
        row(QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("Formula report"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("NA"), QStringLiteral("=report [abc123].mp4")),
        QStringLiteral("2024-05-01 10:00,x,X,Apostrophe kept,https://d.example/4,,id4,'abc [abc123].mp4,,"),
        row(QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("https://www.youtube.com/watch?v=Zz9yX8wV7uT"), QStringLiteral(""), QStringLiteral("Zz9yX8wV7uT"), QStringLiteral("untitled [Zz9yX8wV7uT].mp3")),
    };
    return lines.join(u'\n') + u'\n';
}

} // namespace

TEST(LogCheckTest, FindsTheFirstRowByIdOrByAReliableName)
{
    const QString log = fixtureLog();
    const struct
    {
        const char *file;
        const char *expectedTitle; // nullptr: no row applies
    } cases[] = {
        // The id rule: the row's id equals the name's, whatever the row's file name.
        {"clip [Ab3dE6gH9jK].mp4", "Storm, surge"},
        // A reliable name matches in any letter case; its row has a "NA" id.
        {"@newsdesk - Flood footage [a1b2c3] (2024-03-07).mp4", "Flood footage"},
        // A camera's name says nothing about which file it is.
        {"IMG_1234.MOV", nullptr},
        // The guard apostrophe before "=" is the writer's, so the name matches without it...
        {"=report [abc123].mp4", "Formula report"},
        // ...while one before "a" belongs to the name.
        {"abc [abc123].mp4", nullptr},
        {"'abc [abc123].mp4", "Apostrophe kept"},
        {"nothing [Qq1Ww2Ee3Rr].mp4", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<CSVImportCandidate> found = LogCheck::checkCSVLog(log, QString::fromUtf8(c.file));
        // Cases that expect no row end here, before the checks below read the result.
        if (!c.expectedTitle) {
            EXPECT_FALSE(found) << c.file << " matched " << found->title.toStdString();
            continue;
        }
        // An assertion and not an expectation, since the next line dereferences the result.
        ASSERT_TRUE(found) << c.file;
        EXPECT_EQ(found->title, QString::fromUtf8(c.expectedTitle)) << c.file;
    }
    // Compares the whole candidate once, so that a shifted column shows up even where the title is
    // right. The file name is the row's own, not the one searched for.
    EXPECT_EQ(*LogCheck::checkCSVLog(log, QStringLiteral("clip [Ab3dE6gH9jK].mp4")),
              (CSVImportCandidate{QStringLiteral("newsdesk"), QStringLiteral("News Desk"), QStringLiteral("Storm, surge"), QStringLiteral("https://www.youtube.com/watch?v=Ab3dE6gH9jK"),
                                  QStringLiteral("2024-02-03"), QStringLiteral("Ab3dE6gH9jK"), QStringLiteral("some other name.mp4")}));
    // The returned name has lost the guard apostrophe as well, so callers get the name as it is on
    // disk.
    EXPECT_EQ(LogCheck::checkCSVLog(log, QStringLiteral("=report [abc123].mp4"))->filename,
              QStringLiteral("=report [abc123].mp4"));

    // Empty text, a header alone and a header with a line break all hold no data row, and none may
    // be taken for a match.
    for (const QString &empty : {QString(), QString(CSVLogger::header), QString(CSVLogger::header) + u'\n'})
        EXPECT_FALSE(LogCheck::checkCSVLog(empty, QStringLiteral("clip [Ab3dE6gH9jK].mp4")));
}

TEST(LogCheckTest, AppliedRowGivesAddressTitleIdAndRebuiltMetadata)
{
    const QString log = fixtureLog();
    // Joins lookup and rebuilding as one step. It dereferences the lookup's result, so it may be
    // called only with names that have a row in the fixture.
    const auto recognised = [&log](const QString &file, const QString &currentURL = {}) {
        return LogCheck::applyAlreadyImported(*LogCheck::checkCSVLog(log, file), LogCheck::alreadyImportedPrefix, file,
                                              currentURL);
    };

    // The searched name ends in .mov while the row's file is an .mp4 with another name: the
    // bracketed id alone makes the match.
    const KnownFileCheck::Recognition byId = recognised(QStringLiteral("clip [Ab3dE6gH9jK].mov"));
    EXPECT_EQ(byId.sourceURL, QStringLiteral("https://www.youtube.com/watch?v=Ab3dE6gH9jK"));
    EXPECT_EQ(byId.fetchedVideoId, QStringLiteral("Ab3dE6gH9jK"));
    EXPECT_EQ(byId.fetchSuccess, QStringLiteral("already imported: Storm, surge"));
    ASSERT_TRUE(byId.fetchedMetadata);
    EXPECT_EQ(byId.fetchedMetadata->uploaderId, QStringLiteral("newsdesk"));
    EXPECT_EQ(byId.fetchedMetadata->channel, QStringLiteral("News Desk"));
    EXPECT_EQ(byId.fetchedMetadata->uploader, QStringLiteral("News Desk"));
    EXPECT_EQ(byId.fetchedMetadata->uploadDate, QStringLiteral("2024-02-03"));
    // The log has no codec column, so the value is chosen by the file's kind: avc1 for this video,
    // none for the .mp3 below.
    EXPECT_EQ(byId.fetchedMetadata->vcodec, QStringLiteral("avc1"));

    // A "NA" id is no id, and the row's address holds none either: no metadata.
    const KnownFileCheck::Recognition naId = recognised(QStringLiteral("=report [abc123].mp4"));
    EXPECT_EQ(naId.fetchedVideoId, QString());
    EXPECT_FALSE(naId.fetchedMetadata);
    EXPECT_EQ(naId.fetchSuccess, QStringLiteral("already imported: Formula report"));

    // Matched by its name, with a "NA" id and an address without one: no metadata either.
    const KnownFileCheck::Recognition flood = recognised(QStringLiteral("@newsdesk - Flood footage [a1b2c3] (2024-03-07).mp4"));
    EXPECT_EQ(flood.sourceURL, QStringLiteral("https://c.example/3"));
    EXPECT_FALSE(flood.fetchedMetadata);

    // No title: the name stands in, and the line says only that the file was imported; an audio
    // file has no video codec.
    const KnownFileCheck::Recognition untitled = recognised(QStringLiteral("untitled [Zz9yX8wV7uT].mp3"));
    EXPECT_EQ(untitled.fetchSuccess, QStringLiteral("this file was previously imported"));
    ASSERT_TRUE(untitled.fetchedMetadata);
    // The row's title is empty, so the file name without its extension takes its place. The other
    // empty cells are handled differently: handle and display name become unset, while the upload
    // date becomes the text NA.
    EXPECT_EQ(untitled.fetchedMetadata->title, QStringLiteral("untitled [Zz9yX8wV7uT]"));
    EXPECT_EQ(untitled.fetchedMetadata->uploaderId, std::nullopt);
    EXPECT_EQ(untitled.fetchedMetadata->channel, std::nullopt);
    EXPECT_EQ(untitled.fetchedMetadata->uploadDate, QStringLiteral("NA"));
    EXPECT_EQ(untitled.fetchedMetadata->vcodec, QStringLiteral("none"));
}

TEST(LogCheckTest, NAHandleAndEmptyAddressInTheRebuiltMetadata)
{
    // The cells stand in the order handle, display name, title, address, upload date, video id,
    // file name. The id is valid, so metadata is rebuilt although the handle is NA and the address
    // is empty.
    const LogCheck::CSVImportCandidate row{QStringLiteral("NA"), QStringLiteral(""), QStringLiteral("Title"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("Ab3dE6gH9jK"), QStringLiteral("x.mp4")};
    const KnownFileCheck::Recognition found =
        LogCheck::applyAlreadyImported(row, LogCheck::alreadyImportedPrefix, QStringLiteral("x.mp4"), QStringLiteral("https://typed.example/page"));
    ASSERT_TRUE(found.fetchedMetadata);
    EXPECT_EQ(found.fetchedMetadata->uploaderId, std::nullopt);
    EXPECT_EQ(found.fetchedMetadata->channel, std::nullopt);
    // The address already typed by the user fills the gap in the metadata, but it is not reported
    // as a found source address.
    EXPECT_EQ(found.fetchedMetadata->webpageURL, QStringLiteral("https://typed.example/page"));
    EXPECT_EQ(found.sourceURL, QString()); // nothing found: the sheet's address stays
}

TEST(LogCheckTest, ReliableNamesCarryABracketedIdOfSixToSixtyFourCharacters)
{
    // The limits are tested on both sides: six characters pass and five fail, 64 pass and 65 fail.
    // The brackets must be square, as the same id in round ones does not count. IMG_1234.MOV and
    // interview.mp4 have no bracketed id, so many different files could share such a name.
    const QString id64(64, u'a');
    const struct
    {
        QString name;
        bool reliable;
    } cases[] = {
        {QStringLiteral("@chan - Title [abcdef] (2024-01-01).mp4"), true},
        {QStringLiteral("holiday [abcdef].mov"), true},
        {QStringLiteral("holiday [abcde].mov"), false},
        {QStringLiteral("holiday (abcdef).mov"), false},
        {QStringLiteral("holiday [") + id64 + QStringLiteral("].mov"), true},
        {QStringLiteral("holiday [") + id64 + QStringLiteral("a].mov"), false},
        {QStringLiteral("IMG_1234.MOV"), false},
        {QStringLiteral("interview.mp4"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LogCheck::isReliableFilenameForExistingMatch(c.name), c.reliable) << c.name.toStdString();
}

TEST(LogCheckTest, DeneutralizeDropsOnlyTheWritersApostrophe)
{
    // Outer blanks go first, then the quotes around the cell, and only then the apostrophe, which
    // is dropped because "=" follows it.
    EXPECT_EQ(LogCheck::deneutralizeFilename(QStringLiteral(" \"'=report.mp4\" ")), QStringLiteral("=report.mp4"));
    EXPECT_EQ(LogCheck::deneutralizeFilename(QStringLiteral("'@chan.mp4")), QStringLiteral("@chan.mp4"));
    // A letter after the apostrophe needs no formula guard, so the apostrophe is part of the name
    // and must stay.
    EXPECT_EQ(LogCheck::deneutralizeFilename(QStringLiteral("'abc.mp4")), QStringLiteral("'abc.mp4"));
    // With nothing after the apostrophe there is no guarded character, so it stays; reading the
    // next character without a length check would run past the end.
    EXPECT_EQ(LogCheck::deneutralizeFilename(QStringLiteral("'")), QStringLiteral("'"));
}
