#include "CSVLogFixture.h"
#include "WaitFor.h"

#include "core/records/Library.h"
#include "core/media/BackupManager.h"
#include "core/media/LoggedIndex.h"

#include <QDateTime>
#include <QFuture>

#include <algorithm>

class CSVLoggerReadTest : public CSVLogFixture
{};

TEST_F(CSVLoggerReadTest, ReadEntriesKeepsTheFirstRowOfEachVideoId)
{
    writeLog(QByteArray(kHeader)
             + "d1,h,\"n\",\"first\",\"u\",,abc,\"a.mp4\",,\n"
             + "d2,h,\"n\",\"no id 1\",\"u\",, ,\"b.mp4\",,\n"
             + "\n"
             + "d3,h,\"n\",\"second\",\"u\",, abc ,\"c.mp4\",,\n"
             + "d4,h,\"n\",\"six\",\"u\",\n"
             + "  d5,h,\"n\",\"no id 2\",\"u\",,,\"d.mp4\",,  \r\n");
    const QList<LoggedRow> rows = library().log().readEntries();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).row.title, QStringLiteral("first"));
    EXPECT_EQ(rows.at(1).row.videoId, QStringLiteral(" ")); // fields come back untrimmed
    EXPECT_EQ(rows.at(2).downloadDate, QStringLiteral("d5"));
    EXPECT_EQ(rows.at(2).fieldCount, 10);
}

TEST_F(CSVLoggerReadTest, AMissingLogReadsAsEmpty)
{
    EXPECT_TRUE(library().log().readEntries().isEmpty());
    EXPECT_TRUE(library().log().existingTags().isEmpty());
}

// A row saved from a spreadsheet in Latin-1: every reader of the log reads it as the history does
// (the bad byte replaced, every row kept), the backup copies the bytes as they are, and neither
// the master mend nor the rebuild takes any row for missing.
TEST_F(CSVLoggerReadTest, ABytesThatIsNotUtf8LeavesEveryReaderWithEveryRow)
{
    createAppDataFolder();
    logId(QStringLiteral("a"));
    const QByteArray latin = "2024-01-01 00:00,h,\"N\",\"Caf\xe9\",\"u\",20240101,lat,\"caf\xe9 [lat].mp4\",tag,\n";
    writeLog(logBytes() + latin);
    writeMaster(logBytes());
    ASSERT_EQ(logId(QStringLiteral("b")), CSVLogger::LogOutcome::Appended);
    const QByteArray log = logBytes();
    ASSERT_EQ(withoutDates(log), QByteArray(kHeader) + loggedRow(QStringLiteral("a")) + withoutDates(latin) + loggedRow(QStringLiteral("b")));
    EXPECT_EQ(masterBytes(), log);

    QStringList ids;
    for (const LoggedRow &logged : library().log().readEntries())
        ids << logged.row.videoId;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a"), QStringLiteral("lat"), QStringLiteral("b")}));
    EXPECT_EQ(library().log().existingTags(), QStringList{QStringLiteral("tag")});
    EXPECT_EQ(library().log().readEntries().at(1).row.title, QStringLiteral("Caf\uFFFD"));

    const LoggedIndex index = LoggedIndex::read(logPath());
    EXPECT_EQ(index.rows.size(), 3);
    EXPECT_TRUE(index.holdsVideoId(QStringLiteral("lat")));
    EXPECT_TRUE(index.filenames.contains(QStringLiteral("file [b].mp4")));

    const QDateTime now(QDate(2026, 3, 18), QTime(12, 0));
    BackupManager::backupOnLaunch(library(), now);
    EXPECT_EQ(readFile(BackupManager::backupDir() + u'/' + BackupManager::logBackupPrefix
                       + now.toString(BackupManager::stampFormat) + BackupManager::logBackupSuffix),
              log);

    EXPECT_EQ(library().log().mendMasterLog(), 0);
    int restored = -1;
    EXPECT_EQ(library().log().rebuildFromMaster(&restored), CSVLogger::RebuildOutcome::Rebuilt);
    EXPECT_EQ(restored, 0);
    EXPECT_EQ(logBytes(), log);
    EXPECT_EQ(masterBytes(), log);
    // Once lost, the log comes back from the master log with the row's bytes as they stand.
    QFile::remove(logPath());
    EXPECT_EQ(library().log().rebuildFromMaster(&restored), CSVLogger::RebuildOutcome::Rebuilt);
    EXPECT_EQ(restored, 3);
    EXPECT_EQ(logBytes(), log);
}

TEST_F(CSVLoggerReadTest, ExistingTagsAreDistinctAndSorted)
{
    writeLog(QByteArray(kHeader)
             + "d,h,\"n\",\"t\",\"u\",,1,\"f\",demo,\n"
             + "d,h,\"n\",\"t\",\"u\",,2,\"f\", Demo ,\n"
             + "d,h,\"n\",\"t\",\"u\",,3,\"f\",demo,\n"
             + "d,h,\"n\",\"t\",\"u\",,4,\"f\",,\n"
             + "d,h,\"n\",\"t\",\"u\",,5,\"f\",\"a, b\",\n"
             + "d,h,\"n\",\"t\",\"u\",,6,\"f\"\n"
             + "d,h,\"n\",\"t\",\"u\",,7,\"f\",Smith, John,\n");
    EXPECT_EQ(library().log().existingTags(), QStringList({QStringLiteral("Demo"), QStringLiteral("Smith, John"), QStringLiteral("a, b"), QStringLiteral("demo")}));
}

// A label stored with the writer's formula guard shows without it on its rows; every list of the
// log's labels (the log's own, the library's after a read and after an append) offers it as the
// rows show it, so that choosing it from a menu gives the rows' label.
TEST_F(CSVLoggerReadTest, LabelListsShowLabelsAsTheirRowsDo)
{
    writeLog(QByteArray(kHeader)
             + "d,h,\"n\",\"t\",\"u1\",,1,\"f1\",'=cut,\n"
             + "d,h,\"n\",\"t\",\"u2\",,2,\"f2\",\" '+plan \",\n"
             + "d,h,\"n\",\"t\",\"u3\",,3,\"f3\",'plain,\n");
    const QStringList shown{QStringLiteral("'plain"), QStringLiteral("+plan"), QStringLiteral("=cut")};
    EXPECT_EQ(library().log().existingTags(), shown);

    QFuture<void> ready = library().whenEntriesReady();
    ASSERT_TRUE(waitFor([&] { return ready.isFinished() && library().entriesReady(); }));
    QStringList rowLabels;
    for (const HistoryEntry &entry : library().entries())
        rowLabels.append(entry.projectTag);
    std::sort(rowLabels.begin(), rowLabels.end());
    EXPECT_EQ(rowLabels, shown);
    EXPECT_EQ(library().projectLabels(), shown);

    library().noteRowAppended({.downloadDate = QStringLiteral("d"),
                               .row = {.url = QStringLiteral("u4"),
                                       .videoId = QStringLiteral("4"),
                                       .filename = QStringLiteral("f4"),
                                       .projectTag = QStringLiteral("'@mix")}});
    QCoreApplication::processEvents(); // the row is handed to the library's thread
    EXPECT_TRUE(library().projectLabels().contains(QStringLiteral("@mix")));
    EXPECT_FALSE(library().projectLabels().contains(QStringLiteral("'@mix")));
}

TEST_F(CSVLoggerReadTest, ExportReplacesTheConfirmedFile)
{
    const QByteArray log = QByteArray(kHeader) + "d,h,\"n\",\"t\",\"u\",,1,\"f\",,\n";
    const QString target = homePath(QStringLiteral("export.csv"));
    writeFile(target, "an older export that is longer than the log itself, by some margin......");
    EXPECT_FALSE(library().log().exportCSV(target));
    EXPECT_TRUE(readFile(target).startsWith("an older export"));

    writeLog(log);
    ASSERT_TRUE(library().log().exportCSV(target));
    EXPECT_EQ(readFile(target), QByteArray(kHeader) + "d,h,n,t,u,,1,f,,\n");
}

TEST_F(CSVLoggerReadTest, TheExportGuardsEveryCell)
{
    // The log keeps ids, dates and checksums as they came; a spreadsheet must run none of them.
    writeLog(QByteArray(kHeader) + "=1+2,h,\"n\",\"t\",\"u\",@SUM(1+1),\t-3,\"'=f\",\r+x,=HYPERLINK(\"\"x\"\")\n");
    const QString target = homePath(QStringLiteral("export.csv"));
    ASSERT_TRUE(library().log().exportCSV(target));
    const QList<QByteArray> lines = readFile(target).split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0) + '\n', QByteArray(kHeader));
    EXPECT_TRUE(lines.at(1).startsWith("'=1+2,h,n,t,u,'@SUM(1+1),")) << lines.at(1).toStdString();
    for (const QByteArray &cell : lines.at(1).split(',')) {
        const QByteArray bare = cell.startsWith('"') ? cell.mid(1) : cell;
        EXPECT_FALSE(!bare.isEmpty() && QByteArray("=+-@\t\r").contains(bare.at(0))) << cell.toStdString();
    }
}
