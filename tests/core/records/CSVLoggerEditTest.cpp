#include "CSVLogFixture.h"


#include <QDir>
#include <QThread>

#include <functional>
#include <memory>

namespace {

const QByteArray kRows = QByteArray(
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
    "2024-01-01 00:00,h,\"n\",\"one, with comma\",\"u1\",20240101,abc,\"a.mp4\",,ff\n"
    "2024-01-01 00:01,h,\"n\",\"two\",\"u2\",20240101,abc,\"a2.mp4\",old,ff\n"
    "2024-01-01 00:02,h,\"n\",\"guarded\",\"u3\",,,\"'=calc.mp4\",,\n"
    "2024-01-01 00:03,h,\"n\",\"eight\",\"u4\",,eight,\"e.mp4\"\n"
    "2024-01-01 00:04,h,\"n\",\"six\",\"u5\",\n"
    "2024-01-01 00:05,a,b,\"n\",\"legacy\",\"u6\",,leg,\"l.mp4\",x,y,\n");

QList<QByteArray> lines(const QByteArray &text)
{
    return text.split('\n');
}

} // namespace

class CSVLoggerEditTest : public CSVLogFixture
{
protected:
    void SetUp() override
    {
        CSVLogFixture::SetUp();
        writeLog(kRows);
        writeMaster(kRows);
    }

    // Every line but `changed` is as it was; returns the changed line.
    static QByteArray onlyLineChanged(const QByteArray &text, int changed)
    {
        const auto before = lines(kRows);
        const auto after = lines(text);
        EXPECT_EQ(after.size(), before.size());
        for (int i = 0; i < std::min(before.size(), after.size()); ++i) {
            if (i != changed) {
                EXPECT_EQ(after.at(i), before.at(i)) << "line " << i;
            }
        }
        return after.value(changed);
    }
};

TEST_F(CSVLoggerEditTest, ALabelEditChangesOnlyTheFirstRowWithTheId)
{
    const int before = rescansRequested();
    ASSERT_TRUE(library().log().updateLabel(QStringLiteral("abc"), {}, QStringLiteral("Client, Inc")));
    for (const QByteArray &text : {logBytes(), masterBytes()}) {
        const QByteArray row = onlyLineChanged(text, 1);
        EXPECT_EQ(row, "2024-01-01 00:00,h,\"n\",\"one, with comma\",\"u1\",20240101,abc,\"a.mp4\",\"Client, Inc\",ff");
        EXPECT_EQ(CSVLogger::parseRow(QString::fromUtf8(row)).fieldCount, 10);
    }
    EXPECT_EQ(rescansRequested(), before + 1);
}

TEST_F(CSVLoggerEditTest, ALabelEditWithoutIdFindsTheRowByFileName)
{
    // The history shows the name without the guard; the stored form matches too.
    for (const QString &name : {QStringLiteral("=calc.mp4"), QStringLiteral("'=calc.mp4")}) {
        ASSERT_TRUE(library().log().updateLabel({}, name, QStringLiteral("=x")));
        const QByteArray row = onlyLineChanged(logBytes(), 3);
        // The edit adds no guard; the stored name keeps the one it was written with.
        EXPECT_EQ(row, "2024-01-01 00:02,h,\"n\",\"guarded\",\"u3\",,,\"'=calc.mp4\",\"=x\",");
    }
    EXPECT_FALSE(library().log().updateLabel({}, QStringLiteral("calc.mp4"), QStringLiteral("y")));
}

TEST_F(CSVLoggerEditTest, ALabelEditThatMatchesNothingWritesNothing)
{
    const int before = rescansRequested();
    EXPECT_FALSE(library().log().updateLabel(QStringLiteral("nope"), {}, QStringLiteral("x")));
    // A row of eight fields has no label to set; one of six is not a row at all.
    EXPECT_FALSE(library().log().updateLabel(QStringLiteral("eight"), {}, QStringLiteral("x")));
    EXPECT_FALSE(library().log().updateLabel({}, QStringLiteral("u5"), QStringLiteral("x")));
    EXPECT_EQ(logBytes(), kRows);
    EXPECT_EQ(masterBytes(), kRows);
    EXPECT_EQ(rescansRequested(), before);
}

TEST_F(CSVLoggerEditTest, AMasterLogWithoutTheRowStaysAsItWas)
{
    const QByteArray master = QByteArray(kHeader) + "2023-01-01 00:00,h,\"n\",\"t\",\"u\",,zzz,\"z.mp4\",,\n";
    writeMaster(master);
    EXPECT_TRUE(library().log().updateLabel(QStringLiteral("abc"), {}, QStringLiteral("x")));
    EXPECT_EQ(masterBytes(), master);
}

TEST_F(CSVLoggerEditTest, ALegacyRowIsWrittenBackInTenColumns)
{
    ASSERT_TRUE(library().log().updateLabel(QStringLiteral("leg"), {}, QStringLiteral("new")));
    const QByteArray row = onlyLineChanged(logBytes(), 6);
    EXPECT_EQ(row, "2024-01-01 00:05,\"a,b\",\"n\",\"legacy\",\"u6\",,leg,\"l.mp4\",\"new\",");
}

TEST_F(CSVLoggerEditTest, AFileNameEditChangesTheMatchingRowInEachLog)
{
    ASSERT_TRUE(library().log().updateFilename(QStringLiteral("eight"), {}, QStringLiteral("@moved.mp4")));
    EXPECT_EQ(onlyLineChanged(logBytes(), 4), "2024-01-01 00:03,h,\"n\",\"eight\",\"u4\",,eight,\"@moved.mp4\"");

    // By file name; the master log is edited on its own, also when the library log has no row.
    const QByteArray master = QByteArray(kHeader) + "2023-01-01 00:00,h,\"n\",\"t\",\"u\",,,\"old.mp4\",,\n";
    writeMaster(master);
    EXPECT_FALSE(library().log().updateFilename({}, QStringLiteral("old.mp4"), QStringLiteral("new.mp4")));
    EXPECT_EQ(masterBytes(), QByteArray(kHeader) + "2023-01-01 00:00,h,\"n\",\"t\",\"u\",,,\"new.mp4\",\"\",\n");
}

TEST_F(CSVLoggerEditTest, AFileNameEditThatMatchesNothingStillAsksForARescan)
{
    const int before = rescansRequested();
    EXPECT_FALSE(library().log().updateFilename(QStringLiteral("nope"), {}, QStringLiteral("x.mp4")));
    EXPECT_FALSE(library().log().updateFilename({}, QStringLiteral("u5"), QStringLiteral("x.mp4")));
    EXPECT_EQ(logBytes(), kRows);
    EXPECT_EQ(masterBytes(), kRows);
    EXPECT_EQ(rescansRequested(), before + 2);
}

// A byte that is not UTF-8 anywhere in either log (a sync tool's, another program's) stops no
// edit: the edited row is written anew and every other line keeps its bytes.
TEST_F(CSVLoggerEditTest, AnEditBesideUndecodableBytesKeepsThemAsTheyAre)
{
    const QByteArray bad = "2024-01-01 00:09,h,\"n\",\"Caf\xe9 \xff\",\"u\",,bad,\"b.mp4\",,\n";
    struct EditCase
    {
        const char *name;
        std::function<bool()> edit;
        const char *line; // the edited line (line 1 of the log) afterwards
    };
    const QList<EditCase> cases{
        {"label", [this] { return library().log().updateLabel(QStringLiteral("abc"), {}, QStringLiteral("x")); },
         "2024-01-01 00:00,h,\"n\",\"one, with comma\",\"u1\",20240101,abc,\"a.mp4\",\"x\",ff"},
        {"file name",
         [this] { return library().log().updateFilename(QStringLiteral("abc"), {}, QStringLiteral("z.mp4")); },
         "2024-01-01 00:00,h,\"n\",\"one, with comma\",\"u1\",20240101,abc,\"z.mp4\",\"\",ff"},
        {"checksum",
         [this] {
             return library().log().updateChecksum(QStringLiteral("abc"), QStringLiteral("a.mp4"),
                                                            QString(64, u'e'));
         },
         "2024-01-01 00:00,h,\"n\",\"one, with comma\",\"u1\",20240101,abc,\"a.mp4\",\"\","
         "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Before the rows, between them and as the last line.
        const QByteArray log = kRows.left(kRows.indexOf('\n') + 1) + bad + kRows.mid(kRows.indexOf('\n') + 1) + bad;
        writeLog(log);
        writeMaster(bad + log);
        ASSERT_TRUE(c.edit());
        QList<QByteArray> expected = log.split('\n');
        expected[2] = c.line;
        EXPECT_EQ(logBytes(), expected.join('\n'));
        expected.prepend(bad.chopped(1));
        EXPECT_EQ(masterBytes(), expected.join('\n'));
    }
}

// A batch of labels works on the bytes too.
TEST_F(CSVLoggerEditTest, ALabelBatchBesideUndecodableBytesKeepsThemAsTheyAre)
{
    const QByteArray bad = "2024-01-01 00:09,h,\"n\",\"\xff\",\"u\",,bad,\"b.mp4\",,\n";
    writeLog(kRows + bad);
    writeMaster(bad + kRows);
    EXPECT_EQ(library().log().updateLabels({{QStringLiteral("abc"), {}, QStringLiteral("x")}}), 1);
    EXPECT_TRUE(logBytes().endsWith(bad));
    EXPECT_TRUE(masterBytes().startsWith(bad));
    EXPECT_TRUE(logBytes().contains(",abc,\"a.mp4\",\"x\",ff\n"));
    EXPECT_TRUE(masterBytes().contains(",abc,\"a.mp4\",\"x\",ff\n"));
}

TEST_F(CSVLoggerEditTest, ARewriteLeavesNoWorkingFilesBehind)
{
    ASSERT_TRUE(library().log().updateLabel(QStringLiteral("abc"), {}, QStringLiteral("x")));
    const QDir folder(QFileInfo(logPath()).absolutePath());
    // The lock file between processes stays; removing it could hand two writers two locks.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral(".Corvantis_downloads.csv.lock"), QStringLiteral("Corvantis_downloads.csv")}));
}

TEST_F(CSVLoggerEditTest, EditsDuringAppendsLoseNoRow)
{
    createAppDataFolder();
    writeMaster(kRows);
    constexpr int rows = 100;
    std::unique_ptr<QThread> appender(QThread::create([this] {
        for (int i = 0; i < rows; ++i)
            logId(QStringLiteral("new%1").arg(i));
    }));
    std::unique_ptr<QThread> editor(QThread::create([this] {
        for (int i = 0; i < rows; ++i) {
            library().log().updateLabel(QStringLiteral("abc"), {}, QStringLiteral("label %1").arg(i));
            library().log().updateFilename(QStringLiteral("eight"), {}, QStringLiteral("e%1.mp4").arg(i));
        }
    }));
    appender->start();
    editor->start();
    appender->wait();
    editor->wait();

    for (const QByteArray &text : {logBytes(), masterBytes()}) {
        EXPECT_EQ(text.count('\n'), lines(kRows).size() - 1 + rows);
        for (int i = 0; i < rows; ++i)
            ASSERT_TRUE(text.contains(QStringLiteral(",new%1,").arg(i).toUtf8())) << i;
        EXPECT_TRUE(text.contains(",abc,\"a.mp4\",\"label 99\","));
        EXPECT_TRUE(text.contains(",eight,\"e99.mp4\"\n"));
    }
}

TEST_F(CSVLoggerEditTest, ABatchOfLabelsLeavesBothLogsAsOneEditPerChangeWould)
{
    using Change = DownloadLog::LabelChange;
    // The same id twice (the later wins), a guarded name found by its shown form, an id whose
    // first row is taken, rows that match nothing, and a label left empty.
    const QList<QList<Change>> batches = {
        {{QStringLiteral("abc"), {}, QStringLiteral("First")}, {{}, QStringLiteral("=calc.mp4"), QStringLiteral(" Mixed Case ")},
         {QStringLiteral("abc"), {}, QStringLiteral("Second, \"quoted\"")}, {QStringLiteral("nope"), {}, QStringLiteral("x")},
         {QStringLiteral("eight"), {}, QStringLiteral("x")}, {QStringLiteral("leg"), {}, QString()}},
        {{{}, QStringLiteral("a2.mp4"), QStringLiteral("by name")}, {{}, QStringLiteral("'=calc.mp4"), QStringLiteral("@x")}},
        // An id logged under two names: the row that names the file, never the id's other row.
        {{QStringLiteral("abc"), QStringLiteral("a2.mp4"), QStringLiteral("second copy")},
         {QStringLiteral("abc"), QStringLiteral("elsewhere.mp4"), QStringLiteral("x")},
         {QStringLiteral("eight"), QStringLiteral("e.mp4"), QStringLiteral("both")}},
    };
    for (const QList<Change> &batch : batches) {
        writeLog(kRows);
        writeMaster(kRows);
        int expected = 0;
        for (const Change &change : batch)
            expected += library().log().updateLabel(change.videoId, change.filename, change.label) ? 1 : 0;
        const QByteArray oneByOne = logBytes();
        const QByteArray masterOneByOne = masterBytes();
        ASSERT_NE(oneByOne, kRows);

        writeLog(kRows);
        writeMaster(kRows);
        const int before = rescansRequested();
        EXPECT_EQ(library().log().updateLabels(batch), expected);
        EXPECT_EQ(logBytes(), oneByOne);
        EXPECT_EQ(masterBytes(), masterOneByOne);
        EXPECT_EQ(rescansRequested(), before + 1);
    }

    // Nothing found: neither log is touched and no rescan is asked for.
    writeLog(kRows);
    const int before = rescansRequested();
    EXPECT_EQ(library().log().updateLabels({{QStringLiteral("nope"), {}, QStringLiteral("x")}}), 0);
    EXPECT_EQ(logBytes(), kRows);
    EXPECT_EQ(rescansRequested(), before);
}
