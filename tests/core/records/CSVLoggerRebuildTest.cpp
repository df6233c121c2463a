// Rebuilding the library log from the master log: exactly the rows whose video id the log lacks,
// appended as they stand, and never anything else.
#include "CSVLogFixture.h"

#include <QFile>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>


namespace {

// Each row ends in its own line feed and has its own video id, so files are built by simply
// joining the rows after a header.
const QByteArray kRowA = "2024-01-01 10:00,@a,A,Alpha,https://x/a,20240101,vidAAAAAAA1,a.mp4,,\n";
const QByteArray kRowB = "2024-01-02 10:00,@b,B,Bravo,https://x/b,20240102,vidBBBBBBB2,b.mp4,,\n";
const QByteArray kRowC = "2024-01-03 10:00,@c,C,Charlie,https://x/c,20240103,vidCCCCCCC3,c.mp4,,\n";

class CSVLoggerRebuildTest : public CSVLogFixture
{
};

// One starting state and the expected end state. An absent optional means the file does not exist,
// which differs from a file that is empty or has just a header.
struct RebuildCase
{
    const char *name;
    std::optional<QByteArray> master; // none: no master log
    std::optional<QByteArray> working; // none: no library log
    CSVLogger::RebuildOutcome outcome;
    std::optional<QByteArray> after; // none: no library log afterwards
};

TEST_F(CSVLoggerRebuildTest, RestoresExactlyTheMissingRows)
{
    const QByteArray header = kHeader;
    const QByteArray masterABC = header + kRowA + kRowB + kRowC;
    // Missing rows go to the end, not to their place in the master: a log of A and C gains B as A,
    // C, B. The id is compared in its own column, so xyz.mp4 as a filename does not make the id
    // xyz known. When the master repeats a missing id its first row is used, and a master with no
    // rows creates no log at all.
    const RebuildCase cases[] = {
        {"only the missing row", masterABC, header + kRowA + kRowC, CSVLogger::RebuildOutcome::Rebuilt,
         header + kRowA + kRowC + kRowB},
        {"nothing missing", masterABC, header + kRowA + kRowC + kRowB, CSVLogger::RebuildOutcome::Rebuilt,
         header + kRowA + kRowC + kRowB},
        {"deleted log", masterABC, std::nullopt, CSVLogger::RebuildOutcome::Rebuilt, masterABC},
        {"empty id skipped", header + "d,u,n,t,url,up,,f,,\n" + kRowB, header, CSVLogger::RebuildOutcome::Rebuilt,
         header + kRowB},
        {"quoted title with commas", header + "d,u,n,\"x, y, z\",url,up,vidQ,f,,\n", header,
         CSVLogger::RebuildOutcome::Rebuilt, header + "d,u,n,\"x, y, z\",url,up,vidQ,f,,\n"},
        {"carriage return kept", header + "d,u,n,t,url,up,vidR,f,,\r\n", header, CSVLogger::RebuildOutcome::Rebuilt,
         header + "d,u,n,t,url,up,vidR,f,,\r\n"},
        {"header-only master", header, std::nullopt, CSVLogger::RebuildOutcome::Rebuilt, std::nullopt},
        {"no master", std::nullopt, header + kRowA, CSVLogger::RebuildOutcome::NoMaster, header + kRowA},
        {"id only in another column", header + "d,u,n,t,url,up,xyz,f,,\n", header + "d,u,n,t,url,up,other,xyz.mp4,,\n",
         CSVLogger::RebuildOutcome::Rebuilt, header + "d,u,n,t,url,up,other,xyz.mp4,,\n" + "d,u,n,t,url,up,xyz,f,,\n"},
        {"duplicate missing id once", header + "first,u,n,t,url,up,vidD,f,,\nsecond,u,n,t,url,up,vidD,f,,\n", header,
         CSVLogger::RebuildOutcome::Rebuilt, header + "first,u,n,t,url,up,vidD,f,,\n"},
        {"missing final line feed repaired", masterABC, header + kRowA + kRowC.chopped(1),
         CSVLogger::RebuildOutcome::Rebuilt, header + kRowA + kRowC + kRowB},
    };
    // Both files are removed before each case, so an absent file is really absent and nothing
    // carries over from the case before.
    for (const RebuildCase &c : cases) {
        QFile::remove(masterPath());
        QFile::remove(logPath());
        if (c.master)
            writeMaster(*c.master);
        if (c.working)
            writeLog(*c.working);
        EXPECT_EQ(library().log().rebuildFromMaster(), c.outcome) << c.name;
        if (c.after)
            EXPECT_EQ(logBytes(), *c.after) << c.name;
        else
            EXPECT_FALSE(QFile::exists(logPath())) << c.name;
    }
}

TEST_F(CSVLoggerRebuildTest, ASecondRunChangesNothingAndANewLogIsPrivate)
{
    writeMaster(QByteArray(kHeader) + kRowA + kRowB);
    ASSERT_EQ(library().log().rebuildFromMaster(), CSVLogger::RebuildOutcome::Rebuilt);
    const QByteArray once = logBytes();
    // Starts at -1 so that the 0 below must have been written by the call.
    int restored = -1;
    EXPECT_EQ(library().log().rebuildFromMaster(&restored), CSVLogger::RebuildOutcome::Rebuilt);
    EXPECT_EQ(restored, 0);
    EXPECT_EQ(logBytes(), once);
    // The mask covers the owner, group and other bits and leaves out Qt's separate bits for the
    // current user. What remains must be owner read and write alone.
    EXPECT_EQ(QFile::permissions(logPath()) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A rebuild that added rows must have asked for a rescan at least once.
    EXPECT_GE(rescansRequested(), 1);
}

TEST_F(CSVLoggerRebuildTest, AnUnwritableLogFails)
{
    // A folder where the log belongs cannot be opened for appending, also for root.
    writeMaster(QByteArray(kHeader) + kRowA);
    ASSERT_TRUE(QDir().mkpath(logPath()));
    EXPECT_EQ(library().log().rebuildFromMaster(), CSVLogger::RebuildOutcome::Failed);
    // The failed rebuild must not clear away what stands in the log's place.
    EXPECT_TRUE(QFileInfo(logPath()).isDir());
}

// Runs appends on pool threads while this thread rebuilds, all against the same log. Without
// mutual exclusion, lines could mix, or a row could be added twice when two writers both find its
// id missing.
TEST_F(CSVLoggerRebuildTest, AppendsAndRebuildsTogetherKeepEveryRowWholeAndEachIdOnce)
{
    QByteArray master = kHeader;
    // Both the ids and the filenames carry the number, since arg replaces every %1 in the text, so
    // the 200 rows are distinct.
    for (int i = 0; i < 200; ++i)
        master += QStringLiteral("2024-01-01 10:00,@m,M,Master %1,https://x/m%1,20240101,vidM%1,m%1.mp4,,\n")
                      .arg(i).toUtf8();
    writeMaster(master);
    writeLog(kHeader);

    QList<QFuture<void>> runs;
    // Four tasks log 25 ids each. The task number is captured by value because the loop variable
    // changes, and the fixture is captured by pointer, so it has to outlive the tasks.
    for (int t = 0; t < 4; ++t)
        runs.append(QtConcurrent::run([this, t] {
            for (int i = 0; i < 25; ++i)
                logId(QStringLiteral("vidT%1x%2").arg(t).arg(i));
        }));
    for (int r = 0; r < 5; ++r)
        EXPECT_NE(library().log().rebuildFromMaster(), CSVLogger::RebuildOutcome::Failed);
    // All appends must be finished before the log is read, or the checks would see a file still
    // being written.
    for (auto &run : runs)
        run.waitForFinished();

    const QStringList lines = QString::fromUtf8(logBytes()).split(u'\n', Qt::SkipEmptyParts);
    QSet<QString> ids;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A line that was torn or mixed with another would as a rule not split into exactly the
        // full number of columns.
        EXPECT_EQ(CSVLogger::parseRow(lines.at(i)).fieldCount, CSVLogger::columnCount) << lines.at(i).toStdString();
        const QString id = CSVLogger::parseRow(lines.at(i)).row.videoId.trimmed();
        // Checks the raw lines rather than readEntries, which would hide a repeated id by keeping
        // its first row.
        EXPECT_FALSE(ids.contains(id)) << id.toStdString();
        ids.insert(id);
    }
    // The master's 200 ids (restored, or logged by the appends' master copies) and the 100 appended.
    EXPECT_TRUE(ids.contains(QStringLiteral("vidM199")));
    // Samples the last id of the last task, as the check above samples the last master row.
    EXPECT_TRUE(ids.contains(QStringLiteral("vidT3x24")));
}

} // namespace
