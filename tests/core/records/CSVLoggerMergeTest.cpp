/*
 * Checks how rows from conflict copies, the duplicate log files lying beside the library log, are
 * folded into that log. Each test lays out a log and some copies, calls mergeConflictCopies and
 * then looks at the returned count, the log's bytes and the place where each copy ended up. The
 * count is of rows added, not of copies handled. A copy moves to the _conflicts folder only after
 * its rows are in the log, so a failed merge can be repeated without losing or doubling rows.
 */
#include "CSVLogFixture.h"

#include "core/base/Paths.h"
#include "core/records/Library.h"

#include <QDir>

namespace {

// Builds a complete ten-column line with its line feed, leaving the upload date, label and
// checksum empty. The id is written unquoted, so it must not contain a comma.
QByteArray row(const char *id, const char *title = "t")
{
    return QByteArray("2024-01-01 00:00,h,\"n\",\"") + title + "\",\"u\",," + id + ",\"f.mp4\",,\n";
}

} // namespace

class CSVLoggerMergeTest : public CSVLogFixture
{
protected:
    QString libraryFolder() const { return library().folder(); }
    QString data(const QString &name) const { return libraryFolder() + QStringLiteral("/_library/") + name; }
    QString archived(const QString &name) const { return data(QStringLiteral("_conflicts/") + name); }
    // Goes through readEntries, which keeps just the first row of each video id. A repeated id in
    // the file would not show here, so tests that care about the exact contents compare bytes as
    // well.
    QStringList ids() const
    {
        QStringList out;
        for (const LoggedRow &logged : library().log().readEntries())
            out.append(logged.row.videoId);
        return out;
    }
};

// Three near misses sit beside the log with ids it lacks: the master log, a .txt file and a name
// in lower case. None may be taken for a copy, and a library folder that does not exist counts as
// nothing to merge.
TEST_F(CSVLoggerMergeTest, NothingToMergeWithoutConflictCopies)
{
    writeLog(QByteArray(kHeader) + row("a"));
    writeFile(data(QStringLiteral("master_log.csv")), QByteArray(kHeader) + row("m"));
    writeFile(data(QStringLiteral("Corvantis_downloads.txt")), QByteArray(kHeader) + row("txt"));
    writeFile(data(QStringLiteral("corvantis_downloads 2.csv")), QByteArray(kHeader) + row("case"));
    EXPECT_EQ(library().log().mergeConflictCopies(libraryFolder()), 0);
    EXPECT_EQ(ids(), QStringList({QStringLiteral("a")}));
    EXPECT_FALSE(QFileInfo::exists(data(QStringLiteral("_conflicts"))));
    EXPECT_EQ(library().log().mergeConflictCopies(homePath(QStringLiteral("no such folder"))), 0);
}

TEST_F(CSVLoggerMergeTest, NewRowsAreAddedOnceAndCopiesArchived)
{
    const QByteArray log = QByteArray(kHeader) + row("a");
    writeLog(log);
    writeMaster(log);
    // The first line is skipped whatever it says. Of the rest, "a" is already logged, the second
    // "abc" repeats an id just added and the row without an id is ignored, which leaves "abc" and
    // "def", the latter despite the spaces around it.
    const QByteArray first = QByteArray("whatever header\n") + row("a", "known") + row("abc", "first")
        + row("abc", "repeat") + row("", "no id") + "  " + row("def").trimmed() + "  \n";
    const QByteArray second = QByteArray(kHeader) + row("abc", "other copy") + row("ghi");
    const QByteArray known = QByteArray(kHeader) + row("a");
    writeFile(data(QStringLiteral("Corvantis_downloads (conflicted copy).csv")), first);
    writeFile(data(QStringLiteral("Corvantis_downloads 2.csv")), second);
    writeFile(data(QStringLiteral("Corvantis_downloads 3.csv")), known);

    // Three rows are new: abc and def from the first copy, ghi from the second. The third copy
    // adds none but is archived all the same.
    EXPECT_EQ(library().log().mergeConflictCopies(libraryFolder()), 3);
    // Copies are taken in name order: " (" sorts before " 2".
    EXPECT_EQ(ids(), QStringList({QStringLiteral("a"), QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("ghi")}));
    // The title shows which "abc" row won: the earliest row of the first copy in name order.
    EXPECT_TRUE(logBytes().contains("\"first\""));
    EXPECT_TRUE(logBytes().endsWith(row("ghi")));
    // The merge writes to the library log alone; the master log keeps its bytes.
    EXPECT_EQ(masterBytes(), log);
    EXPECT_EQ(readFile(archived(QStringLiteral("Corvantis_downloads (conflicted copy).csv"))), first);
    EXPECT_EQ(readFile(archived(QStringLiteral("Corvantis_downloads 2.csv"))), second);
    EXPECT_EQ(readFile(archived(QStringLiteral("Corvantis_downloads 3.csv"))), known);
    EXPECT_EQ(QFile::permissions(logPath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // With the copies archived, a second run finds nothing to do.
    EXPECT_EQ(library().log().mergeConflictCopies(libraryFolder()), 0);
}

TEST_F(CSVLoggerMergeTest, WithoutALogTheMergeStartsOneWithTheHeader)
{
    writeFile(data(QStringLiteral("Corvantis_downloads 2.csv")), QByteArray(kHeader) + row("abc"));
    EXPECT_EQ(library().log().mergeConflictCopies(libraryFolder()), 1);
    EXPECT_EQ(logBytes(), QByteArray(kHeader) + row("abc"));
}

TEST_F(CSVLoggerMergeTest, AMergeNeverJoinsAPartialLastLine)
{
    // Trimming removes the final line feed, as if a write had been cut off. The merge has to
    // supply it first, or the row for "b" would run on from the row for "a".
    writeLog(QByteArray(kHeader) + row("a").trimmed());
    writeFile(data(QStringLiteral("Corvantis_downloads 2.csv")), QByteArray(kHeader) + row("b"));
    EXPECT_EQ(library().log().mergeConflictCopies(libraryFolder()), 1);
    EXPECT_EQ(logBytes(), QByteArray(kHeader) + row("a") + row("b"));
}

TEST_F(CSVLoggerMergeTest, ACopyWhoseRowsCannotBeAddedStaysInPlace)
{
    const QString copy = data(QStringLiteral("Corvantis_downloads 2.csv"));
    writeFile(copy, QByteArray(kHeader) + row("abc"));
    QDir().mkpath(logPath()); // the log cannot be opened
    EXPECT_EQ(library().log().mergeConflictCopies(libraryFolder()), 0);
    // Since its row reached no log, the copy must stay where the next merge will find it.
    EXPECT_TRUE(QFileInfo::exists(copy));

    QDir().rmdir(logPath());
    EXPECT_EQ(library().log().mergeConflictCopies(libraryFolder()), 1);
    EXPECT_FALSE(QFileInfo::exists(copy));
}

// When the archive already has a file of that name, the rows are still merged but the copy stays
// beside the log. The next run meets it again and adds nothing, because its id is known by then.
TEST_F(CSVLoggerMergeTest, AnArchivedCopyIsNeverReplaced)
{
    const QString name = QStringLiteral("Corvantis_downloads 2.csv");
    writeFile(archived(name), "archived earlier");
    writeFile(data(name), QByteArray(kHeader) + row("abc"));
    EXPECT_EQ(library().log().mergeConflictCopies(libraryFolder()), 1);
    EXPECT_EQ(readFile(archived(name)), "archived earlier");
    EXPECT_TRUE(QFileInfo::exists(data(name)));
    EXPECT_EQ(library().log().mergeConflictCopies(libraryFolder()), 0);
    EXPECT_EQ(ids(), QStringList({QStringLiteral("abc")}));
}

// A copy holding bytes that are not UTF-8 is merged all the same, its rows byte for byte.
TEST_F(CSVLoggerMergeTest, ACopyWithUndecodableBytesIsMergedAsItStands)
{
    const QString name = QStringLiteral("Corvantis_downloads 2.csv");
    // The byte E9 followed by a quote is not valid UTF-8. Decoding and encoding the row again
    // would change it, so the row has to be carried over as bytes.
    const QByteArray bad = "2024-01-01 00:00,h,\"n\",\"Caf\xe9\",\"u\",,bad,\"f.mp4\",,\n";
    writeFile(data(name), QByteArray(kHeader) + row("abc") + bad);
    // The existing log holds a bad byte too, so the merge must also leave the earlier rows as they
    // are.
    writeLog(QByteArray(kHeader) + "2024-01-01 00:00,h,\"\xff\",\"t\",\"u\",,old,\"o.mp4\",,\n");
    const QByteArray before = logBytes();
    EXPECT_EQ(library().log().mergeConflictCopies(libraryFolder()), 2);
    EXPECT_EQ(logBytes(), before + row("abc") + bad);
    EXPECT_FALSE(QFileInfo::exists(data(name)));
    EXPECT_TRUE(QFileInfo::exists(archived(name)));
}
