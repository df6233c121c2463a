// The start-up mend of the master log: from its checkpoint it reads only what both logs gained,
// compares in full once either was rewritten, and never gives the master log a row cut short.

#include "CSVLogFixture.h"

#include "core/records/LogColumns.h"
#include "core/records/MasterMend.h"

namespace {

QByteArray mendRow(const QByteArray &id)
{
    return "2024-01-01 10:00,h,\"N\",\"T\",\"https://x/" + id + "\",20240101," + id + ",\"" + id + ".mp4\",\"\","
        + QByteArray(64, 'c') + '\n';
}

} // namespace

class MasterMendTest : public CSVLogFixture
{
protected:
    void SetUp() override
    {
        CSVLogFixture::SetUp();
        createAppDataFolder();
    }
    int mend() { return library().log().mendMasterLog(); }
    static QByteArray rows(std::initializer_list<const char *> ids)
    {
        QByteArray text(kHeader);
        for (const char *id : ids)
            text += mendRow(id);
        return text;
    }
};

TEST_F(MasterMendTest, RowsAppendedSinceTheLastMendAreMendedAndNothingElseIsAdded)
{
    writeLog(rows({"a", "b"}));
    writeMaster(rows({"a", "b"}));
    EXPECT_EQ(mend(), 0);
    EXPECT_TRUE(QFileInfo::exists(MasterMend::checkpointPath(masterPath())));

    // A crash between the two appends left the master log without "c"; another library's row
    // reached it meanwhile.
    writeLog(rows({"a", "b", "c"}));
    writeFile(masterPath(), rows({"a", "b", "x"}));
    EXPECT_EQ(mend(), 1);
    EXPECT_EQ(masterBytes(), rows({"a", "b", "x", "c"}));
    EXPECT_EQ(mend(), 0);

    // A row the master log gained on its own is not added again.
    writeFile(logPath(), rows({"a", "b", "c", "d"}));
    writeFile(masterPath(), rows({"a", "b", "x", "c", "d"}));
    EXPECT_EQ(mend(), 0);
    EXPECT_EQ(masterBytes(), rows({"a", "b", "x", "c", "d"}));
}

// A rewrite (an edit, a restore, a sync) moves the rows the checkpoint names: either log is then
// compared in full, so a row missing anywhere is found.
TEST_F(MasterMendTest, ALogRewrittenSinceTheLastMendIsComparedInFull)
{
    writeLog(rows({"a", "b"}));
    writeMaster(rows({"a", "b"}));
    EXPECT_EQ(mend(), 0);

    struct RewriteCase
    {
        const char *name;
        QByteArray log;
        QByteArray master;
        int added;
        QByteArray after;
    };
    const QList<RewriteCase> cases{
        {"a row restored into the library log's middle", rows({"a", "m", "b"}), rows({"a", "b"}), 1,
         rows({"a", "b", "m"})},
        {"a master log that lost rows", rows({"a", "m", "b"}), rows({"b"}), 2, rows({"b", "a", "m"})},
        {"a master log that is gone", rows({"a", "m", "b"}), QByteArray(), 3, rows({"a", "m", "b"})},
        {"a master log that is gone, a row logged twice", rows({"a", "m", "a", "b"}), QByteArray(), 3,
         rows({"a", "m", "b"})},
        {"a master log that is gone, a row logged three times", rows({"a", "m", "a", "b", "m", "a"}), QByteArray(), 3,
         rows({"a", "m", "b"})},
        {"a master log that lost a row the library log holds twice", rows({"a", "m", "b", "m"}), rows({"a", "b"}), 1,
         rows({"a", "b", "m"})},
        {"a library log cut shorter than the checkpoint", rows({"a"}), rows({"b"}), 1, rows({"b", "a"})},
    };
    for (const RewriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        writeLog(c.log);
        if (c.master.isEmpty())
            QFile::remove(masterPath());
        else
            writeMaster(c.master);
        EXPECT_EQ(mend(), c.added);
        EXPECT_EQ(masterBytes(), c.after);
        EXPECT_EQ(mend(), 0);
    }
}

// The library log's last row cut at every byte, after a complete mend: the master log gets that
// row only once it counts (CSVLogger::lastLineCounts), as every reader takes it.
TEST_F(MasterMendTest, ARowCutAtAnyByteReachesTheMasterLogOnlyWhenItCounts)
{
    const QByteArray last = mendRow("z").chopped(1);
    for (qsizetype cut = 1; cut <= last.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeLog(rows({"a"}));
        writeMaster(rows({"a"}));
        EXPECT_EQ(mend(), 0);
        const QByteArray torn = last.left(cut);
        writeFile(logPath(), rows({"a"}) + torn);
        const bool counts = CSVLogger::lastLineCounts(torn, false, LogColumns());
        EXPECT_EQ(mend(), counts ? 1 : 0);
        EXPECT_EQ(masterBytes(), counts ? rows({"a"}) + torn + '\n' : rows({"a"}));
    }
}
