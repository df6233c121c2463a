/*
 * Checks how the download log becomes an index of rows keyed by video id, and how a second index
 * keyed by file base name is built from the first. The tests write a small CSV log, point an
 * AnalysisContext at it and call loadHistory, which can also take its rows from entries already
 * loaded or from demo rows held in the context. The last two tests cover the text helpers that
 * take a title out of a file name and a video id out of an address.
 */
#include "TempHome.h"

#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"
#include "core/support/DemoProject.h"
#include "core/timeline/FileNameText.h"
#include "core/timeline/LogIndex.h"

#include <optional>

namespace {

using CSVLogger::Column;

class LogIndexTest : public TempHomeTest
{
protected:
    // Every call names the same path, so a second log written within one test takes the place of
    // the first.
    AnalysisContext contextFor(const QByteArray &log)
    {
        AnalysisContext context;
        context.logPath = writeFile(QStringLiteral("library/_library/Corvantis_downloads.csv"), log);
        return context;
    }
};

const QByteArray kHeader =
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\r\n";

// Each row holds one difficulty: a quoted comma and doubled quotes, an id logged twice, an empty
// id, a line of blanks, apostrophes put before @ and =, and a label that splits into two fields.
const QByteArray kRows =
    "2024-01-01 10:00,chan,\"Chan, Inc\",\"Say \"\"hi\"\"\",\"https://v.example/watch?v=AAAAAAAAAAA\",20240101,"
    "AAAAAAAAAAA,\"first.mp4\",\"\",sha-a\r\n"
    "2024-01-02 10:00,chan,\"Chan\",\"Old\",\"https://v.example/1\",20240102,dup,\"old.mp4\",\"\",\r\n"
    "2024-01-03 10:00,chan,\"Chan\",\"New\",\"https://v.example/2\",20240103,dup,\"new.mp4\",\"cut\",\r\n"
    "2024-01-04 10:00,chan,\"Chan\",\"No id\",\"https://v.example/3\",20240104,,\"noid.mp4\",\"\",\r\n"
    "   \r\n"
    "2024-01-05 10:00,'@h,\"'@H\",\"'=t\",\"https://v.example/4\",20240105,abcdefghijk,"
    "\"'@h - t [abcdefghijk].mp4\",\"\",\r\n"
    // An earlier version wrote the label unquoted, and a comma in it split the row.
    "2024-01-06 10:00,old,\"Old\",\"Legacy\",\"https://v.example/5\",20240106,legacy01,\"legacy.mp4\",my,label,\r\n";

TEST_F(LogIndexTest, ReadsRowsAsTheLogWritesThem)
{
    const AnalysisContext context = contextFor(kHeader + kRows);
    const LogIndex index = TimelineAnalysis::loadHistory(context);

    // Six rows with text give four keys: the two rows for dup share one, and the row without an id
    // gives none.
    EXPECT_EQ(QSet<QString>(index.keyBegin(), index.keyEnd()),
              (QSet<QString>{QStringLiteral("AAAAAAAAAAA"), QStringLiteral("dup"), QStringLiteral("abcdefghijk"), QStringLiteral("legacy01")}));
    const LogIndexRow first = index.value(QStringLiteral("AAAAAAAAAAA"));
    EXPECT_EQ(first.value(Column::DisplayName), QStringLiteral("Chan, Inc"));
    EXPECT_EQ(first.value(Column::Title), QStringLiteral("Say \"hi\""));
    EXPECT_EQ(first.value(Column::Sha256), QStringLiteral("sha-a")); // no carriage return
    // For a repeated id the later row replaces the earlier one as a whole, so its file name and
    // its label come from the same download.
    EXPECT_EQ(index.value(QStringLiteral("dup")).value(Column::Filename), QStringLiteral("new.mp4"));
    EXPECT_EQ(index.value(QStringLiteral("dup")).value(Column::ProjectTag), QStringLiteral("cut"));
    // The apostrophe stored before a leading @ is taken off, so the name can match the file on
    // disk.
    EXPECT_EQ(index.value(QStringLiteral("abcdefghijk")).value(Column::Filename),
              QStringLiteral("@h - t [abcdefghijk].mp4"));
    // Names and titles the log guarded read back as they were given.
    EXPECT_EQ(index.value(QStringLiteral("abcdefghijk")).value(Column::DisplayName), QStringLiteral("@H"));
    EXPECT_EQ(index.value(QStringLiteral("abcdefghijk")).value(Column::Title), QStringLiteral("=t"));
    // This row has eleven fields under a header of ten. The surplus is joined back into the label,
    // my and label giving "my,label", while the columns before it keep their places.
    const LogIndexRow legacy = index.value(QStringLiteral("legacy01"));
    EXPECT_EQ(legacy.value(Column::ProjectTag), QStringLiteral("my,label"));
    EXPECT_EQ(legacy.value(Column::Filename), QStringLiteral("legacy.mp4"));

    const LogIndex byBaseName = TimelineAnalysis::baseNameIndex(index);
    EXPECT_TRUE(byBaseName.contains(QStringLiteral("@h - t [abcdefghijk]")));
    EXPECT_TRUE(byBaseName.contains(QStringLiteral("new")));
    // The row with old.mp4 had already lost its id to the later download, so its base name can't
    // lead to a source either.
    EXPECT_FALSE(byBaseName.contains(QStringLiteral("old")));
}

// The history's entries stand for the log: they give the index the log gives, and the log is not
// read again.
TEST_F(LogIndexTest, TheLibrarysEntriesGiveTheIndexOfTheLog)
{
    AnalysisContext context = contextFor(kHeader + kRows);
    const LogIndex fromLog = TimelineAnalysis::loadHistory(context);
    // The entries have to be loaded while the log still exists. Once the file is removed, the
    // second loadHistory can get its rows from nowhere but these entries.
    context.libraryEntries = HistoryEntries::loadEntriesFrom(context.logPath);
    ASSERT_TRUE(QFile::remove(context.logPath));
    const LogIndex fromEntries = TimelineAnalysis::loadHistory(context);
    // With the key sets known to be equal, walking the rows of fromLog alone compares every row of
    // both indexes.
    ASSERT_EQ(QSet<QString>(fromEntries.keyBegin(), fromEntries.keyEnd()), QSet<QString>(fromLog.keyBegin(), fromLog.keyEnd()));
    for (auto row = fromLog.cbegin(); row != fromLog.cend(); ++row) {
        EXPECT_EQ(fromEntries.value(row.key()).logged().row, row->logged().row) << row.key().toStdString();
        EXPECT_EQ(fromEntries.value(row.key()).logged().downloadDate, row->logged().downloadDate);
    }
    const LogIndex byBaseName = TimelineAnalysis::baseNameIndex(fromEntries);
    EXPECT_EQ(byBaseName.value(QStringLiteral("new")).value(Column::Title), QStringLiteral("New"));
    EXPECT_FALSE(byBaseName.contains(QStringLiteral("old")));
}

// The first row ends after its file name, the third after its video id, and neither is dropped for
// being short.
TEST_F(LogIndexTest, ShortRowsKeepTheirColumnsAndTheLaterBaseNameWins)
{
    const AnalysisContext context = contextFor(kHeader
                                               + "2024-01-01 10:00,a,\"A\",\"One\",\"u\",20240101,id1,\"Clip.MP4\"\n"
                                                 "2024-01-02 10:00,a,\"A\",\"Two\",\"u\",20240102,id2,\"clip.mov\",\"\",\n"
                                                 "2024-01-03 10:00,a,\"A\",\"Three\",\"u\",20240103,id3\n");
    const LogIndex index = TimelineAnalysis::loadHistory(context);
    ASSERT_EQ(index.size(), 3);
    // holds tells whether the row reaches a column: id1 has eight fields, so the file name is
    // there and the label, the ninth column, is not.
    EXPECT_TRUE(index.value(QStringLiteral("id1")).holds(Column::Filename));
    EXPECT_FALSE(index.value(QStringLiteral("id1")).holds(Column::ProjectTag));
    EXPECT_FALSE(index.value(QStringLiteral("id3")).holds(Column::Filename));

    const LogIndex byBaseName = TimelineAnalysis::baseNameIndex(index);
    // Clip.MP4 and clip.mov meet in one key, since the extension is cut off and case is folded.
    // The later row, id2, keeps it.
    EXPECT_EQ(byBaseName.keys(), QStringList{QStringLiteral("clip")});
    EXPECT_EQ(byBaseName.value(QStringLiteral("clip")).value(Column::Title), QStringLiteral("Two"));
}

// A log whose header orders or leaves out columns (a copy saved by a spreadsheet) is read by the
// names of its header, not by position; a header without the video id gives no row.
TEST_F(LogIndexTest, ColumnsAreReadWhereTheHeaderNamesThem)
{
    // The title column stands at the second and the fifth place here. The first row fills both,
    // the second row ends at its third field.
    LogIndex index = TimelineAnalysis::loadHistory(
        contextFor("download_date,title,video_id,filename,title\n2024-01-01 10:00,\"Old\",id1,\"'=f.mp4\",New\n"
                   "2024-01-02 10:00,\"T\",id2\n"));
    ASSERT_EQ(index.size(), 2);
    const LogIndexRow first = index.value(QStringLiteral("id1"));
    EXPECT_EQ(first.value(Column::Title), QStringLiteral("New")); // a name given twice: its later field
    EXPECT_EQ(first.value(Column::DownloadDate), QStringLiteral("2024-01-01 10:00"));
    EXPECT_EQ(first.value(Column::Filename), QStringLiteral("=f.mp4"));
    // A column the header doesn't name gives an empty optional, which is not the same as an empty
    // string.
    EXPECT_EQ(first.value(Column::Url), std::nullopt);
    EXPECT_TRUE(index.value(QStringLiteral("id2")).holds(Column::DownloadDate));
    // The title is looked for at its later place, which this row doesn't reach, so the "T" in the
    // earlier one doesn't count.
    EXPECT_FALSE(index.value(QStringLiteral("id2")).holds(Column::Title));

    // id1 sits under title here, and without a video_id column nothing is taken as the key.
    EXPECT_TRUE(TimelineAnalysis::loadHistory(contextFor("download_date,title,url\n2024-01-01 10:00,id1,u\n")).isEmpty());
}

TEST_F(LogIndexTest, DemoModeIgnoresTheLogOnDiskAndAMissingLogIsEmpty)
{
    AnalysisContext context = contextFor(kHeader + "2024-01-01 10:00,a,\"A\",\"t\",\"u\",20240101,real1,\"r.mp4\",\"\",\n");
    // The log path stays set and its file exists, so the flag alone decides that the demo rows are
    // used.
    context.fromDemo = true;
    context.demoRows = DemoProject::historyRows();
    const LogIndex demo = TimelineAnalysis::loadHistory(context);
    EXPECT_EQ(demo.size(), 5);
    EXPECT_FALSE(demo.contains(QStringLiteral("real1")));
    for (const LoggedRow &row : context.demoRows)
        EXPECT_EQ(demo.value(row.row.videoId).value(Column::Title), row.row.title);

    // The demo rows are still in the context. An empty index for the missing log shows that they
    // aren't used as a fallback.
    context.fromDemo = false;
    context.logPath = homePath(QStringLiteral("missing.csv"));
    EXPECT_TRUE(TimelineAnalysis::loadHistory(context).isEmpty());
    // A byte that is not UTF-8 reads as a replacement character, as the history reads it: the row
    // stays matchable.
    context.logPath = writeFile(QStringLiteral("latin1.csv"), kHeader + "d,a,\"\xe9\",t,u,2024,id9,\"f.mp4\",,\n");
    // The byte E9 opens a multi-byte UTF-8 sequence, but a quote mark follows it, so it becomes
    // one U+FFFD and the fields around it are still split correctly.
    const LogIndex latin = TimelineAnalysis::loadHistory(context);
    EXPECT_EQ(latin.size(), 1);
    EXPECT_EQ(latin.value(QStringLiteral("id9")).value(Column::DisplayName), QStringLiteral("\uFFFD"));
}

TEST(FileNameText, TitleFromADownloadsName)
{
    // The title lies between the handle's separator and the bracket. With no blank in the name, as
    // in "@chan-Title[x]", the hyphen ends the handle. A name that lacks the handle or the bracket
    // comes back whole, extension included.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("@chan - My Title [abcdefghijk] (2024-01-01).mp4"), QStringLiteral("My Title")},
        // The handle runs to the first blank, so the hyphen after it starts the title.
        {QStringLiteral("@chan-A - B  [x].mp4"), QStringLiteral("B")},
        {QStringLiteral("@chan-Title[x].mp4"), QStringLiteral("Title")},
        {QStringLiteral("plain name [abcdefghijk].mp4"), QStringLiteral("plain name [abcdefghijk].mp4")},
        {QStringLiteral("@chan - no bracket.mp4"), QStringLiteral("@chan - no bracket.mp4")},
    };
    for (const auto &[name, title] : cases)
        EXPECT_EQ(TimelineAnalysis::parseTitleFromFilename(name), title) << name.toStdString();
}

TEST(FileNameText, VideoIdFromAnAddress)
{
    // An id has eleven characters. A v= value of another length is passed over and the next one
    // tried, so tooShort1 doesn't hide the id after it. The host isn't checked for v=, while an id
    // in a /shorts/ path isn't picked up.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=10s"), QStringLiteral("dQw4w9WgXcQ")},
        {QStringLiteral("https://youtu.be/dQw4w9WgXcQ?si=x"), QStringLiteral("dQw4w9WgXcQ")},
        {QStringLiteral("https://other.example/page?v=ab-_CD12345"), QStringLiteral("ab-_CD12345")},
        {QStringLiteral("https://www.youtube.com/watch?v=short&x=1"), std::nullopt},
        {QStringLiteral("https://www.youtube.com/shorts/dQw4w9WgXcQ"), std::nullopt},
        {QStringLiteral("https://www.youtube.com/watch?v=tooShort1&v=dQw4w9WgXcQ"), QStringLiteral("dQw4w9WgXcQ")},
        {QStringLiteral(""), std::nullopt},
    };
    for (const auto &[address, id] : cases)
        EXPECT_EQ(TimelineAnalysis::extractYouTubeVideoId(address), id) << address.toStdString();
}

} // namespace
