// The two decisions every reader and writer of a log takes alike: whether a last line cut short by
// a crash is a row (never, unless it is whole), and whether the first line is the header (only
// when it reads as one). Each is asked of every reader at once, so no reader can drift from it.

#include "CSVLogFixture.h"

#include "core/media/LoggedIndex.h"
#include "core/media/MetadataTaggerDetail.h"
#include "core/records/CSVLogIO.h"
#include "core/records/HistoryEntries.h"
#include "core/records/LogColumns.h"
#include "core/timeline/AnalysisContext.h"
#include "core/timeline/LogIndex.h"

#include <QDir>

namespace {

const QByteArray kRuleRowA = "2024-01-01 10:00,h,\"N\",\"A\",\"https://x/a\",20240101,ruleA,\"a.mp4\",\"\","
                             "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n";
const QByteArray kRuleRowB = "2024-01-02 10:00,h,\"N\",\"B\",\"https://x/b\",20240102,ruleB,\"b.mp4\",\"\","
                             "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n";

QStringList entryIds(Library &library)
{
    QStringList ids;
    for (const LoggedRow &row : library.log().readEntries())
        ids << row.row.videoId;
    return ids;
}

QStringList historyIds(const QString &path)
{
    QStringList ids;
    for (const HistoryEntry &entry : HistoryEntries::loadEntriesFrom(path))
        ids.prepend(entry.videoId); // newest first
    return ids;
}

QStringList timelineIds(const QString &path)
{
    AnalysisContext context;
    context.logPath = path;
    QStringList ids = TimelineAnalysis::loadHistory(context).keys();
    ids.sort();
    return ids;
}

QStringList scanIds(const QString &path)
{
    const LoggedIndex index = LoggedIndex::read(path);
    QStringList ids(index.videoIds.cbegin(), index.videoIds.cend());
    ids.sort();
    return ids;
}

} // namespace

class LogLineRulesTest : public CSVLogFixture
{
};

// The last row cut at every byte, as a kill during its append leaves it: while it is short of a
// whole row it is no row for any reader, and no writer takes it for one; once whole (its line feed
// alone missing, or cut after its last comma, where an empty checksum is a row's own) it is a row
// for all.
TEST_F(LogLineRulesTest, ARowCutAtAnyByteCountsForEveryReaderOrForNone)
{
    createAppDataFolder();
    const QByteArray head = QByteArray(kHeader) + kRuleRowA;
    const QByteArray last = kRuleRowB.chopped(1);
    for (qsizetype cut = 1; cut <= last.size(); ++cut) {
        SCOPED_TRACE(cut);
        const QByteArray torn = last.left(cut);
        const bool whole = CSVLogger::lastLineCounts(torn, false, LogColumns());
        if (cut == last.size() || cut == last.lastIndexOf(',') + 1)
            EXPECT_TRUE(whole);
        else
            EXPECT_FALSE(whole);
        const QByteArray file = head + torn;
        EXPECT_EQ(CSVLogger::countedLength(file), whole ? file.size() : head.size());
        const QStringList expected = whole ? QStringList{QStringLiteral("ruleA"), QStringLiteral("ruleB")} : QStringList{QStringLiteral("ruleA")};

        writeLog(file);
        EXPECT_EQ(entryIds(library()), expected);
        EXPECT_EQ(historyIds(logPath()), expected);
        EXPECT_EQ(timelineIds(logPath()), expected);
        EXPECT_EQ(scanIds(logPath()), expected);

        // The rebuild restores from the master log only what is whole there.
        QFile::remove(logPath());
        writeMaster(file);
        int restored = -1;
        ASSERT_EQ(library().log().rebuildFromMaster(&restored), CSVLogger::RebuildOutcome::Rebuilt);
        EXPECT_EQ(logBytes(), whole ? head + torn + '\n' : head);

        // A conflict copy's last row is merged only when whole.
        writeLog(QByteArray(kHeader));
        const QString copy = QFileInfo(logPath()).absolutePath() + QStringLiteral("/Corvantis_downloads 2.csv");
        writeFile(copy, file);
        EXPECT_EQ(library().log().mergeConflictCopies(library().folder()), whole ? 2 : 1);
        EXPECT_EQ(logBytes(), whole ? head + torn + '\n' : head);
        QDir(QFileInfo(logPath()).absolutePath() + QStringLiteral("/_conflicts")).removeRecursively();

        // The duplicate check: a whole row blocks its file's second row; a cut one never does.
        writeLog(file);
        writeMaster(file);
        const auto outcome = library().log().log({.title = QStringLiteral("B"),
                                                           .videoId = QStringLiteral("ruleB"),
                                                           .filename = QStringLiteral("b.mp4")});
        EXPECT_EQ(outcome, whole ? CSVLogger::LogOutcome::AlreadyLogged : CSVLogger::LogOutcome::Appended);
        EXPECT_EQ(entryIds(library()), (QStringList{QStringLiteral("ruleA"), QStringLiteral("ruleB")}));
        QFile::remove(logPath());
        QFile::remove(masterPath());
    }
}

// The header deleted by hand, or quoted by a spreadsheet's save: every reader decides alike that
// the first line is a row in the one case and the header in the other.
TEST_F(LogLineRulesTest, EveryReaderTakesTheSameDecisionOnTheFirstLine)
{
    createAppDataFolder();
    struct HeaderCase
    {
        const char *name;
        QByteArray header;
    };
    const QList<HeaderCase> cases{
        {"written", QByteArray(kHeader)},
        {"deleted", QByteArray()},
        {"quoted", "\"download_date\",\"username\",\"display_name\",\"title\",\"url\",\"upload_date\",\"video_id\","
                   "\"filename\",\"project_tag\",\"sha256\"\r\n"},
        {"after a byte order mark", "\xEF\xBB\xBF" + QByteArray(kHeader)},
    };
    const QStringList both{QStringLiteral("ruleA"), QStringLiteral("ruleB")};
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = c.header + kRuleRowA + kRuleRowB;
        writeLog(file);
        EXPECT_EQ(CSVLogger::rowsStart(file), c.header.size());
        EXPECT_EQ(entryIds(library()), both);
        EXPECT_EQ(historyIds(logPath()), both);
        EXPECT_EQ(timelineIds(logPath()), both);
        EXPECT_EQ(scanIds(logPath()), both);

        // The start-up mend gives the master log the first row too.
        QFile::remove(masterPath());
        EXPECT_EQ(library().log().mendMasterLog(), 2);
        EXPECT_EQ(masterBytes(), QByteArray(kHeader) + kRuleRowA + kRuleRowB);

        // An edit finds the first row, and keeps the first line as it stands.
        EXPECT_TRUE(library().log().updateLabel(QStringLiteral("ruleA"), {}, QStringLiteral("x")));
        EXPECT_TRUE(logBytes().startsWith(c.header));
        EXPECT_EQ(entryIds(library()), both);
        QFile::remove(logPath());
        QFile::remove(masterPath());
    }
}

// The header is the log's format version. Under the ten columns (or no header, as older versions
// wrote) a row of more than ten fields is one an older version split at a comma in its label, and
// goes back into its ten columns; under a later version's header, which names a column after them,
// a row of eleven fields is whole, and a label edit keeps the field the later version added.
TEST_F(LogLineRulesTest, TheHeaderDecidesWhetherALongRowIsAnOlderVersionsSplitRow)
{
    createAppDataFolder();
    const QByteArray sha = QByteArray(64, 'c');
    const QByteArray start = "2024-01-03 10:00,h,\"N\",\"C\",\"https://x/c\",20240103,ruleC,\"c.mp4\",";
    // An older version wrote the label unquoted: "client,one" split in two.
    const QByteArray splitRow = start + "client,one," + sha + '\n';
    // A later version's row: the label quoted, and an eleventh field.
    const QByteArray laterRow = start + "\"client\"," + sha + ",\"future, kept\"\n";
    const QByteArray laterHeader = QByteArray(kHeader).chopped(1) + ",future_col\n";
    struct VersionCase
    {
        const char *name;
        QByteArray file;
        QString label;
        QStringList extra;
    };
    const QList<VersionCase> cases{
        {"version 1", kHeader + splitRow, QStringLiteral("client,one"), {}},
        {"no header", splitRow, QStringLiteral("client,one"), {}},
        {"a later version", laterHeader + laterRow, QStringLiteral("client"), {QStringLiteral("future, kept")}},
    };
    for (const VersionCase &c : cases) {
        SCOPED_TRACE(c.name);
        writeLog(c.file);

        const QList<LoggedRow> rows = library().log().readEntries();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.at(0).row.projectTag, c.label);
        EXPECT_EQ(rows.at(0).row.sha256, QString::fromLatin1(sha));
        EXPECT_EQ(rows.at(0).extra, c.extra);
        EXPECT_EQ(library().log().existingTags(), QStringList{c.label});

        const EntryStore entries = HistoryEntries::loadEntriesFrom(logPath());
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.at(0).projectTag, c.label);
        EXPECT_EQ(entries.at(0).sha256, QString::fromLatin1(sha));

        AnalysisContext context;
        context.logPath = logPath();
        const LogIndex index = TimelineAnalysis::loadHistory(context);
        ASSERT_TRUE(index.contains(QStringLiteral("ruleC")));
        EXPECT_EQ(index.value(QStringLiteral("ruleC")).value(CSVLogger::Column::ProjectTag), c.label);
        EXPECT_EQ(index.value(QStringLiteral("ruleC")).value(CSVLogger::Column::Sha256), QString::fromLatin1(sha));

        // The master log takes the row as it stands, under the header that reads it as the log
        // does, and a second append of it is refused; a log rebuilt from it reads it alike.
        const QByteArray header = c.file.startsWith("download_date") ? c.file.first(c.file.indexOf('\n') + 1) : QByteArray(kHeader);
        QFile::remove(masterPath());
        EXPECT_EQ(library().log().mendMasterLog(), 1);
        EXPECT_TRUE(masterBytes().endsWith(c.file.mid(c.file.indexOf("2024-01-03"))));
        EXPECT_TRUE(masterBytes().startsWith(header));
        const QByteArray logged = logBytes();
        QFile::remove(logPath());
        ASSERT_EQ(library().log().rebuildFromMaster(), CSVLogger::RebuildOutcome::Rebuilt);
        EXPECT_TRUE(logBytes().startsWith(header));
        EXPECT_EQ(HistoryEntries::loadEntriesFrom(logPath()).at(0).projectTag, c.label);
        writeLog(logged);
        EXPECT_EQ(library().log().log({.videoId = QStringLiteral("ruleC"), .filename = QStringLiteral("c.mp4")}),
                  CSVLogger::LogOutcome::AlreadyLogged);

        // A label edit writes the row anew with every field it was read with.
        ASSERT_TRUE(library().log().updateLabel(QStringLiteral("ruleC"), QStringLiteral("c.mp4"), QStringLiteral("edited")));
        const QList<LoggedRow> edited = library().log().readEntries();
        ASSERT_EQ(edited.size(), 1);
        EXPECT_EQ(edited.at(0).row.projectTag, QStringLiteral("edited"));
        EXPECT_EQ(edited.at(0).row.sha256, QString::fromLatin1(sha));
        EXPECT_EQ(edited.at(0).extra, c.extra);
        if (c.extra.isEmpty())
            EXPECT_TRUE(logBytes().endsWith("\"edited\"," + sha + '\n'));
        else
            EXPECT_TRUE(logBytes().endsWith("\"edited\"," + sha + ",\"future, kept\"\n"));
        QFile::remove(logPath());
        QFile::remove(masterPath());
    }
}

// A last line without its line feed whose last field is a few hexadecimal digits: in a version-1
// log that field is the checksum, cut short; under a later version's header it is a column after
// the checksum, and the row is whole for every reader, and for the append that sets torn rows
// aside.
TEST_F(LogLineRulesTest, ALaterVersionsLastFieldIsNotTakenForAChecksumCutShort)
{
    createAppDataFolder();
    const QByteArray sha = QByteArray(64, 'c');
    const QByteArray last = "2024-01-03 10:00,h,\"N\",\"C\",\"https://x/c\",20240103,ruleC,\"c.mp4\",\"\"," + sha + ",42";
    const QByteArray laterHeader = QByteArray(kHeader).chopped(1) + ",future_col\n";
    struct LastLineCase
    {
        const char *name;
        QByteArray header;
        bool counts;
    };
    const QList<LastLineCase> cases{
        {"a later version", laterHeader, true},
        {"version 1", QByteArray(kHeader), false},
    };
    for (const LastLineCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray head = c.header + kRuleRowA;
        const QByteArray file = head + last;
        EXPECT_EQ(CSVLogger::countedLength(file), c.counts ? file.size() : head.size());
        EXPECT_EQ(CSVLogger::countedLength(QString::fromUtf8(file)), c.counts ? file.size() : head.size());

        const QStringList expected = c.counts ? QStringList{QStringLiteral("ruleA"), QStringLiteral("ruleC")} : QStringList{QStringLiteral("ruleA")};
        writeLog(file);
        EXPECT_EQ(entryIds(library()), expected);
        EXPECT_EQ(historyIds(logPath()), expected);
        EXPECT_EQ(timelineIds(logPath()), expected);
        EXPECT_EQ(scanIds(logPath()), expected);

        // The next append keeps a whole row in the log and sets only a torn one aside.
        ASSERT_EQ(library().log().log({.videoId = QStringLiteral("ruleD"), .filename = QStringLiteral("d.mp4")}),
                  CSVLogger::LogOutcome::Appended);
        EXPECT_EQ(logBytes().contains(last + '\n'), c.counts);
        EXPECT_EQ(QFile::exists(CSVLogger::detail::tornRowsPath(logPath())), !c.counts);
        QFile::remove(logPath());
        QFile::remove(masterPath());
        QFile::remove(CSVLogger::detail::tornRowsPath(logPath()));
    }
}

// The tagger's back-fill maps the id and the address by the header, as the log's other readers.
TEST_F(LogLineRulesTest, TheTaggersBackFillReadsTheColumnsTheHeaderNames)
{
    const QByteArray row = "2024-01-03 10:00,h,\"N\",\"C\",\"https://x/c\",20240103,ruleC,\"c.mp4\",\"l\",\n";
    // Each header, and the address the back-fill finds under it.
    const QList<std::pair<QByteArray, QString>> headers{
        {QByteArray(kHeader), QStringLiteral("https://x/c")},
        {QByteArray(kHeader).chopped(1) + ",future_col\n", QStringLiteral("https://x/c")},
        {QByteArray(), QStringLiteral("https://x/c")}, // none
        {QByteArray(kHeader).replace("url,", "address,"), QString()},
    };
    for (const auto &[header, url] : headers) {
        SCOPED_TRACE(header.toStdString());
        writeLog(header + row);
        const QHash<QString, QString> history = MetadataTagger::detail::loadHistory(logPath());
        ASSERT_TRUE(history.contains(QStringLiteral("ruleC")));
        EXPECT_EQ(history.value(QStringLiteral("ruleC")), url);
    }
}

// Which headers are a later version's: the ten columns in their places and a name after them.
TEST(LogColumnsTest, ALaterVersionKeepsTheTenColumnsAndNamesMore)
{
    const QByteArray ten = "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256";
    struct HeaderCase
    {
        const char *name;
        QByteArray line;
        bool later;
    };
    const QList<HeaderCase> cases{
        {"the ten columns", ten, false},
        {"a column added", ten + ",future_col", true},
        {"two columns added, quoted", "\"" + QByteArray(ten).replace(",", "\",\"") + "\",\"a\",\"b\"", true},
        {"after a byte order mark", "\xEF\xBB\xBF" + ten + ",future_col", true},
        {"a trailing comma", ten + ",", false},
        {"a column missing", QByteArray(ten).replace(",sha256", "") + ",future_col", false},
        {"two columns swapped", QByteArray(ten).replace("title,url", "url,title") + ",future_col", false},
        {"a row, not a header", "2024-01-01 10:00,h,\"N\",\"A\",\"https://x/a\",20240101,a,\"a.mp4\",\"\",,x", false},
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        const LogColumns columns = LogColumns::ofHeaderLine(c.line);
        EXPECT_EQ(columns.laterVersion(), c.later);
        EXPECT_EQ(columns.repairsSplitRow(11), !c.later);
        EXPECT_FALSE(columns.repairsSplitRow(10));
        EXPECT_EQ(LogColumns::ofLog("\n  \n" + c.line + "\nrow\n").laterVersion(), c.later);
    }
}
