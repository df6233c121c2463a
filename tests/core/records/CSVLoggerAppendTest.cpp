#include "CSVLogFixture.h"
#include "SettledFork.h"
#include "WaitFor.h"

#include "core/base/ErrorLogger.h"
#include "core/records/CSVLogIO.h"
#include "core/records/Library.h"
#include "core/records/LoggedFiles.h"
#include "core/records/OriginalSourceStore.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QSet>
#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <vector>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

class CSVLoggerAppendTest : public CSVLogFixture
{};

TEST_F(CSVLoggerAppendTest, WritesTheHeaderAndEncodesEachColumn)
{
    createAppDataFolder();
    library().log().log(
        {.handle = QStringLiteral("-5"),
         .displayName = QStringLiteral("Ann\u0007\tLee"),
         .title = QStringLiteral("-5 degrees"),
         .url = QStringLiteral("https://example.com/a"),
         .uploadDate = QStringLiteral("20240101"),
         .videoId = QStringLiteral("id1")});
    library().log().log(
        {.handle = QStringLiteral("@bob"),
         .displayName = QStringLiteral("Bob"),
         .title = QStringLiteral("a\nb \"c\""),
         .url = QStringLiteral("https://example.com/b"),
         .uploadDate = QStringLiteral("20240102"),
         .videoId = QStringLiteral("id2"),
         .filename = QStringLiteral("=cmd.mp4"),
         .projectTag = QStringLiteral("=x"),
         .sha256 = QStringLiteral("ab12")});
    library().log().log(
        {.handle = QStringLiteral("carl, jr"),
         .displayName = QStringLiteral("Carl"),
         .title = QStringLiteral("t"),
         .url = QStringLiteral("https://example.com/c?a=1,2"),
         .filename = QStringLiteral("c.jpg"),
         .projectTag = QStringLiteral("Smith, John")});

    const QByteArray expected = QByteArray(kHeader)
        + "DATE,'-5,\"Ann\tLee\",\"'-5 degrees\",\"https://example.com/a\",20240101,id1,\"\",,\n"
        + "DATE,'@bob,\"Bob\",\"a b \"\"c\"\"\",\"https://example.com/b\",20240102,id2,\"'=cmd.mp4\",'=x,ab12\n"
        + "DATE,\"carl, jr\",\"Carl\",\"t\",\"https://example.com/c?a=1,2\",,,\"c.jpg\",\"Smith, John\",\n";
    EXPECT_EQ(withoutDates(logBytes()), expected);
    EXPECT_EQ(masterBytes(), logBytes());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d,'-5,"))
                    .match(QString::fromUtf8(logBytes())).hasMatch());
}

TEST_F(CSVLoggerAppendTest, AFileAlreadyLoggedUnderItsVideoIdWritesNothing)
{
    createAppDataFolder();
    logId(QStringLiteral("abc"));
    library().log().log(
        {.handle = QStringLiteral("h"),
         .displayName = QStringLiteral("n"),
         .title = QStringLiteral("t"),
         .url = QStringLiteral("u"),
         .videoId = QStringLiteral("a,b"),
         .filename = QStringLiteral("file [a,b].mp4")});
    logId(QStringLiteral("q\"d"));
    const QByteArray log = logBytes();
    const QByteArray master = masterBytes();
    const int before = rescansRequested();

    logId(QStringLiteral("abc"), QStringLiteral("again"));
    library().log().log(
        {.handle = QStringLiteral("h"),
         .displayName = QStringLiteral("n"),
         .title = QStringLiteral("padded"),
         .url = QStringLiteral("u"),
         .videoId = QStringLiteral("  abc "),
         .filename = QStringLiteral("file [abc].mp4")});
    logId(QStringLiteral("a,b"), QStringLiteral("quoted id"));
    logId(QStringLiteral("q\"d"), QStringLiteral("id with a quote"));

    EXPECT_EQ(logBytes(), log);
    EXPECT_EQ(masterBytes(), master);
    EXPECT_EQ(rescansRequested(), before + 4);
}

TEST_F(CSVLoggerAppendTest, OnlyTheVideoIdColumnDecidesADuplicate)
{
    createAppDataFolder();
    // "xyz" between commas in other columns, as the title and in the label.
    library().log().log(
        {.handle = QStringLiteral("h"),
         .displayName = QStringLiteral("n"),
         .title = QStringLiteral(",xyz,"),
         .url = QStringLiteral("u"),
         .uploadDate = QStringLiteral("xyz"),
         .videoId = QStringLiteral("other"),
         .filename = QStringLiteral("f"),
         .projectTag = QStringLiteral("a,xyz,b")});
    logId(QStringLiteral("xyz"));
    // Rows without an id never block, also among rows with empty fields.
    logId(QString(), QStringLiteral("first"));
    logId(QString(), QStringLiteral("second"));

    const QStringList lines = QString::fromUtf8(logBytes()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(CSVLogger::parseRow(lines.at(2)).row.videoId, QStringLiteral("xyz"));
    EXPECT_EQ(CSVLogger::parseRow(lines.at(4)).row.title, QStringLiteral("second"));
}

// A last line without its line feed is a whole row that only lacks it (another program saved the
// log so), or a row that a crash cut short. The first stays a row; the second was never
// acknowledged, never counts, and is set aside beside the log before the next append, so that the
// true row can still be written.
TEST_F(CSVLoggerAppendTest, ALastLineWithoutItsLineFeedIsKeptOnlyWhenWhole)
{
    createAppDataFolder();
    const QByteArray whole = "2024-01-01 00:00,h,\"n\",\"t\",\"u\",,w1,\"w1.mp4\",," + QByteArray(64, 'a');
    logId(QStringLiteral("first"));
    const QByteArray before = logBytes();
    writeLog(before + whole);
    writeMaster(before + whole);
    logId(QStringLiteral("next"));
    for (const QByteArray &text : {logBytes(), masterBytes()})
        EXPECT_EQ(withoutDates(text), withoutDates(before + whole + '\n') + loggedRow(QStringLiteral("next")));
    EXPECT_FALSE(QFileInfo::exists(CSVLogger::detail::tornRowsPath(logPath())));
}

TEST_F(CSVLoggerAppendTest, AnEmptyLogFileGetsItsHeader)
{
    createAppDataFolder();
    writeLog({});
    logId(QStringLiteral("one"));
    EXPECT_TRUE(logBytes().startsWith(kHeader));
    ASSERT_EQ(library().log().readEntries().size(), 1);
}

TEST_F(CSVLoggerAppendTest, TheMasterLogKeepsEveryRow)
{
    createAppDataFolder();
    logId(QStringLiteral("one"));
    QFile::remove(logPath());
    logId(QStringLiteral("two"));

    EXPECT_TRUE(logBytes().startsWith(kHeader));
    EXPECT_EQ(logBytes().count('\n'), 2);
    EXPECT_TRUE(masterBytes().startsWith(kHeader));
    EXPECT_EQ(masterBytes().count('\n'), 3);
    EXPECT_TRUE(masterBytes().endsWith(logBytes().mid(int(strlen(kHeader)))));
}

TEST_F(CSVLoggerAppendTest, WithoutTheAppDataFolderOnlyTheLibraryLogGetsTheRow)
{
    logId(QStringLiteral("one"));
    EXPECT_EQ(library().log().readEntries().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(masterPath()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(masterPath()).absolutePath()));
}

TEST_F(CSVLoggerAppendTest, WhenTheLibraryLogCannotBeOpenedNeitherLogIsWritten)
{
    createAppDataFolder();
    QDir().mkpath(logPath()); // a folder where the log should be
    logId(QStringLiteral("one"));
    EXPECT_FALSE(QFileInfo::exists(masterPath()));
}

TEST_F(CSVLoggerAppendTest, BothLogsArePrivate)
{
    createAppDataFolder();
    logId(QStringLiteral("one"));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto unixBits = [](const QString &path) {
        return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    EXPECT_EQ(unixBits(logPath()), owner);
    EXPECT_EQ(unixBits(masterPath()), owner);

    ASSERT_TRUE(library().log().updateLabel(QStringLiteral("one"), {}, QStringLiteral("new")));
    EXPECT_EQ(unixBits(logPath()), owner);
    EXPECT_EQ(unixBits(masterPath()), owner);

    // A master log an earlier version left readable by everyone is narrowed by the next append.
    ASSERT_TRUE(QFile::setPermissions(masterPath(), owner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    logId(QStringLiteral("two"));
    EXPECT_EQ(unixBits(masterPath()), owner);
}

TEST_F(CSVLoggerAppendTest, TheReadmeIsWrittenWithTheLibraryFolderOnly)
{
    const QString folder = QFileInfo(logPath()).absolutePath();
    const QString readme = folder + QStringLiteral("/README.txt");
    logId(QStringLiteral("one"));
    const QByteArray text = readFile(readme);
    EXPECT_TRUE(text.startsWith("Corvantis library data\n======================\n\nThese files are managed"));
    EXPECT_TRUE(text.contains("\n  _conflicts/             archived cloud sync conflict copies (safe to delete)\n"));
    EXPECT_TRUE(text.contains("\nMoving this library? Use Settings in Corvantis, not the file manager.\n"));
    EXPECT_TRUE(text.contains("\nRebuilding after data loss? Use Settings > Rebuild from Master Log.\n\nSupport: "));
    EXPECT_FALSE(text.endsWith('\n'));
    EXPECT_EQ(text.count('\n'), 12);

    // An existing README is never rewritten; with the folder in place, a missing one stays missing.
    writeFile(readme, "mine");
    CSVLogger::ensureReadme(folder);
    EXPECT_EQ(readFile(readme), "mine");
    QFile::remove(readme);
    logId(QStringLiteral("two"));
    EXPECT_FALSE(QFileInfo::exists(readme));
    CSVLogger::ensureReadme(folder);
    EXPECT_EQ(readFile(readme), text);

    // It is written without waiting for the disk: one that a crash left empty is written again,
    // and no temporary file of its replace stays behind.
    writeFile(readme, "");
    CSVLogger::ensureReadme(folder);
    EXPECT_EQ(readFile(readme), text);
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral(".README*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(CSVLoggerAppendTest, TheRescanIsQueuedForTheMainThread)
{
    const int before = rescansRequested();
    logId(QStringLiteral("one"));
    EXPECT_EQ(m_rescans->count(), before);
    EXPECT_EQ(rescansRequested(), before + 1);
}

TEST_F(CSVLoggerAppendTest, ConcurrentAppendsLoseNoRow)
{
    createAppDataFolder();
    constexpr int threads = 8;
    constexpr int rowsEach = 500;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([this, t] {
            for (int i = 0; i < rowsEach; ++i)
                logId(QStringLiteral("t%1-%2").arg(t).arg(i), QStringLiteral("title, %1").arg(i));
        }));
        workers.back()->start();
    }
    for (auto &w : workers)
        w->wait();

    for (const QByteArray &text : {logBytes(), masterBytes()}) {
        ASSERT_TRUE(text.startsWith(kHeader));
        ASSERT_TRUE(text.endsWith('\n'));
        const QStringList lines = QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), threads * rowsEach + 1);
        QSet<QString> ids;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const LoggedRow row = CSVLogger::parseRow(lines.at(i));
            ASSERT_EQ(row.fieldCount, CSVLogger::columnCount) << lines.at(i).toStdString();
            ids.insert(row.row.videoId);
        }
        EXPECT_EQ(ids.size(), threads * rowsEach);
    }
}

TEST_F(CSVLoggerAppendTest, AWriterKilledMidAppendLeavesEarlierRowsWhole)
{
    constexpr qsizetype kRowsBeforeKill = 12;
    createAppDataFolder();
    const pid_t child = SettledFork::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0;; ++i)
            logId(QStringLiteral("k%1").arg(i), QStringLiteral("a title long enough to take a while, %1").arg(i));
    }
    QElapsedTimer waited;
    waited.start();
    // A few rows are enough to kill the writer between or inside appends; a loaded disk's syncs
    // can hold each append for seconds.
    while (logBytes().count('\n') < kRowsBeforeKill && waited.elapsed() < kEventLimitMs)
        QThread::msleep(5);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    logId(QStringLiteral("after"));
    for (const QByteArray &text : {logBytes(), masterBytes()}) {
        const QStringList lines = QString::fromUtf8(text).split(u'\n');
        ASSERT_GE(lines.size(), kRowsBeforeKill);
        ASSERT_EQ(lines.last(), QStringLiteral(""));
        const LoggedRow last = CSVLogger::parseRow(lines.at(lines.size() - 2));
        ASSERT_EQ(last.fieldCount, CSVLogger::columnCount);
        EXPECT_EQ(last.row.videoId, QStringLiteral("after"));
        // Every row before the one the kill may have cut is whole and in order.
        for (qsizetype i = 1; i + 3 < lines.size(); ++i) {
            const LoggedRow row = CSVLogger::parseRow(lines.at(i));
            ASSERT_EQ(row.fieldCount, CSVLogger::columnCount) << i;
            EXPECT_EQ(row.row.videoId, QStringLiteral("k%1").arg(i - 1));
        }
    }
}

TEST_F(CSVLoggerAppendTest, AVideoIdCountsAsLoggedOnlyWithTheSameFile)
{
    createAppDataFolder();
    const auto logFile = [this](const QString &videoId, const QString &filename) {
        return library().log().log(
            {.handle = QStringLiteral("h"),
             .displayName = QStringLiteral("n"),
             .title = QStringLiteral("t"),
             .url = QStringLiteral("https://example.com/") + filename,
             .videoId = videoId,
             .filename = filename});
    };
    using Outcome = CSVLogger::LogOutcome;
    // Two pages whose media share a base name get the same id from the engine, and two files.
    EXPECT_EQ(logFile(QStringLiteral("clip"), QStringLiteral("clip [clip].mp4")), Outcome::Appended);
    EXPECT_EQ(logFile(QStringLiteral("clip"), QStringLiteral("clip [clip] (1).mp4")), Outcome::Appended);
    EXPECT_EQ(logFile(QStringLiteral("clip"), QStringLiteral("clip [clip].mp4")), Outcome::AlreadyLogged);
    // A name stored with the formula guard, or rewritten without it by a row edit, is the same file.
    EXPECT_EQ(logFile(QStringLiteral("g"), QStringLiteral("=g.mp4")), Outcome::Appended);
    EXPECT_EQ(logFile(QStringLiteral("g"), QStringLiteral("=g.mp4")), Outcome::AlreadyLogged);
    ASSERT_TRUE(library().log().updateFilename(QStringLiteral("g"), {}, QStringLiteral("=h.mp4")));
    EXPECT_EQ(logFile(QStringLiteral("g"), QStringLiteral("=h.mp4")), Outcome::AlreadyLogged);

    EXPECT_EQ(logBytes().count('\n'), 4);
    EXPECT_EQ(masterBytes(), logBytes());
}

TEST_F(CSVLoggerAppendTest, ATornLastRowNeverCountsBeforeOrAfterLaterAppends)
{
    const QByteArray a5 = loggedRow(QStringLiteral("A-5"), QString(64, u'c')).chopped(1);
    const QList<std::pair<const char *, qsizetype>> cuts = {
        {"inside the checksum", a5.size() - 60},
        {"after the file name", a5.indexOf(".mp4\"") + 6},
        {"inside the video id", a5.indexOf("A-5,") + 2},
        {"inside the title", a5.indexOf("title") + 3},
    };
    for (const auto &[where, length] : cuts) {
        SCOPED_TRACE(where);
        QDir(QFileInfo(logPath()).absolutePath()).removeRecursively();
        QDir(QFileInfo(masterPath()).absolutePath()).removeRecursively();
        createAppDataFolder();
        const auto logA = [this](const char *id, const QString &sha = QString(64, u'c')) {
            return library().log().log(
                {.handle = QStringLiteral("handle"),
                 .displayName = QStringLiteral("Name"),
                 .title = QStringLiteral("title"),
                 .url = QStringLiteral("https://example.com/v/") + QString::fromUtf8(id),
                 .uploadDate = QStringLiteral("20240101"),
                 .videoId = QString::fromUtf8(id),
                 .filename = QStringLiteral("file [") + QString::fromUtf8(id) + QStringLiteral("].mp4"),
                 .sha256 = sha});
        };
        ASSERT_EQ(logA("A-0"), CSVLogger::LogOutcome::Appended);
        ASSERT_EQ(logA("A-1"), CSVLogger::LogOutcome::Appended);
        const QByteArray torn = a5.left(length);
        writeLog(logBytes() + torn);
        for (const LoggedRow &logged : library().log().readEntries())
            EXPECT_NE(logged.row.videoId, QStringLiteral("A-5"));

        EXPECT_EQ(logA("A-2"), CSVLogger::LogOutcome::Appended);
        EXPECT_EQ(logA("A-5"), CSVLogger::LogOutcome::Appended);
        EXPECT_EQ(logA("A-5"), CSVLogger::LogOutcome::AlreadyLogged);
        EXPECT_EQ(library().log().mendMasterLog(), 0);

        const QString sha(64, u'c');
        const QByteArray expected = QByteArray(kHeader) + loggedRow(QStringLiteral("A-0"), sha) + loggedRow(QStringLiteral("A-1"), sha)
            + loggedRow(QStringLiteral("A-2"), sha) + loggedRow(QStringLiteral("A-5"), sha);
        EXPECT_EQ(withoutDates(logBytes()), expected);
        EXPECT_EQ(withoutDates(masterBytes()), expected);
        // The cut bytes are kept for the curious, apart from the log.
        EXPECT_EQ(readFile(CSVLogger::detail::tornRowsPath(logPath())), torn + '\n');
    }
}

// A write cut short (here by the file-size limit, as a full disk cuts it) leaves neither log with
// any part of the row, and says so; the same row goes in whole once there is room.
TEST_F(CSVLoggerAppendTest, AShortAppendIsCutBackAndReported)
{
    createAppDataFolder();
    logId(QStringLiteral("first"));
    const QByteArray log = logBytes();
    const QByteArray master = masterBytes();

    const pid_t child = SettledFork::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(std::max(log.size(), master.size()) + 40), RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto outcome = library().log().log(
            {.handle = QStringLiteral("handle"),
             .displayName = QStringLiteral("Name"),
             .title = QStringLiteral("a title far longer than the forty bytes left"),
             .url = QStringLiteral("https://example.com/v/second"),
             .videoId = QStringLiteral("second"),
             .filename = QStringLiteral("second.mp4")});
        OriginalSource source;
        source.keyType = QStringLiteral("video_id");
        source.title = QString(1000, u'x'); // far past the limit, so the line is cut short
        OriginalSourceStore store{library()};
        const bool stored = store.appendEvent(QStringLiteral("second"), source);
        ::_exit(int(outcome) * 2 + (stored ? 1 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), int(CSVLogger::LogOutcome::Failed) * 2);
    EXPECT_EQ(logBytes(), log);
    EXPECT_EQ(masterBytes(), master);
    EXPECT_EQ(readFile(OriginalSourceStore::filePathIn(library().folder())), QByteArray());

    EXPECT_EQ(library().log().log(
        {.handle = QStringLiteral("handle"),
         .displayName = QStringLiteral("Name"),
         .title = QStringLiteral("t"),
         .url = QStringLiteral("u"),
         .videoId = QStringLiteral("second"),
         .filename = QStringLiteral("second.mp4")}),
              CSVLogger::LogOutcome::Appended);
    EXPECT_EQ(library().log().readEntries().size(), 2);
}

// A crash between the two appends leaves the master log without the newest row.
TEST_F(CSVLoggerAppendTest, TheMasterLogGetsTheRowsItMissed)
{
    createAppDataFolder();
    logId(QStringLiteral("one"));
    const QByteArray masterWithOne = masterBytes();
    logId(QStringLiteral("two"));
    logId(QString(), QStringLiteral("no id"));
    const QByteArray full = logBytes();

    // Logging the id again mends its row.
    writeMaster(masterWithOne);
    EXPECT_EQ(library().log().log(
        {.handle = QStringLiteral("handle"),
         .displayName = QStringLiteral("Name"),
         .title = QStringLiteral("again"),
         .url = QStringLiteral("u"),
         .videoId = QStringLiteral("two"),
         .filename = QStringLiteral("file [two].mp4")}),
              CSVLogger::LogOutcome::AlreadyLogged);
    const QList<QByteArray> lines = full.split('\n');
    EXPECT_EQ(masterBytes(), masterWithOne + lines.at(2) + '\n');
    EXPECT_EQ(logBytes(), full);

    // The start-up check mends the last rows, an id-less one included, and then finds nothing.
    writeMaster(masterWithOne);
    EXPECT_EQ(library().log().mendMasterLog(), 2);
    EXPECT_EQ(masterBytes(), full);
    EXPECT_EQ(library().log().mendMasterLog(), 0);
    EXPECT_EQ(masterBytes(), full);

    // A lost master log starts again with the header.
    QFile::remove(masterPath());
    EXPECT_EQ(library().log().mendMasterLog(), 3);
    EXPECT_EQ(masterBytes(), full);
}

// A master log that cannot be written is reported once, and the first append that can write it
// again brings every row it lacks.
TEST_F(CSVLoggerAppendTest, AMasterLogThatCannotBeWrittenIsReportedOnceAndMendedByTheNextAppend)
{
    createAppDataFolder();
    logId(QStringLiteral("a"));
    const QByteArray master = masterBytes();
    QFile::remove(masterPath());
    QDir().mkpath(masterPath()); // a folder in the way: every master append fails
    logId(QStringLiteral("b"));
    logId(QStringLiteral("c"));
    ErrorLogger::flush();
    EXPECT_EQ(readFile(ErrorLogger::logPath()).count("the master log could not be written"), 1);

    QDir(masterPath()).removeRecursively();
    writeMaster(master);
    logId(QStringLiteral("d"));
    EXPECT_EQ(withoutDates(logBytes()),
              QByteArray(kHeader) + loggedRow(QStringLiteral("a")) + loggedRow(QStringLiteral("b")) + loggedRow(QStringLiteral("c")) + loggedRow(QStringLiteral("d")));
    EXPECT_EQ(masterBytes(), logBytes());
}

// Once the library has read its log, the duplicate test answers from the library's record of the
// logged files instead of reading the log again. It must agree with the log in every case: after
// this process's own appends (which keep the record current), and after another copy wrote (which
// leaves the record behind, so the log is read).
TEST_F(CSVLoggerAppendTest, TheLibrarysRecordOfLoggedFilesAgreesWithTheLog)
{
    createAppDataFolder();
    writeLog(QByteArray(kHeader)
             + "2024-01-01 00:00,h,\"n\",\"t\",\"u\",20240101,abc,\"file [abc].mp4\",,\n"
             + "2024-01-01 00:00,h,\"n\",\"t\",\"u\",20240101,g,\"'=g.mp4\",,\n"
             + "2024-01-01 00:00,h,\"n\",\"t\",\"u\",20240101,longid123,\"long.mp4\",,\n");
    library().reloadEntries();
    // Entries read before this log was written may still count as ready: wait for the read of
    // this log itself (for long: on a loaded machine the read waits its turn on the shared pool).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto logged = library().loggedFiles();
            return logged && logged->stamp && logged->stamp == LoggedFiles::stampOf(logPath());
        },
        30000));

    const auto logFile = [this](const QString &videoId, const QString &filename) {
        return library().log().log(
            {.handle = QStringLiteral("h"),
             .displayName = QStringLiteral("n"),
             .title = QStringLiteral("t"),
             .url = QStringLiteral("u"),
             .videoId = videoId,
             .filename = filename});
    };
    using Outcome = CSVLogger::LogOutcome;
    const struct {
        const char *videoId;
        const char *filename;
        Outcome expected;
    } cases[] = {
        {"abc", "file [abc].mp4", Outcome::AlreadyLogged},
        {" abc ", "file [abc].mp4", Outcome::AlreadyLogged}, // the id as a reader sees it
        {"abc", "file [abc] (1).mp4", Outcome::Appended},     // the same id, another file
        {"abc", "file [abc] (1).mp4", Outcome::AlreadyLogged},
        {"gid12", "gid12.mp4", Outcome::Appended},           // inside a logged id, not logged itself
        {"g", "=g.mp4", Outcome::AlreadyLogged},              // stored with the formula guard
        {"", "no id.mp4", Outcome::Appended},                 // an empty id never blocks
        {"", "no id.mp4", Outcome::Appended},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.videoId) + " / " + c.filename);
        EXPECT_EQ(logFile(QString::fromUtf8(c.videoId), QString::fromUtf8(c.filename)), c.expected);
    }
    // Its own appends keep the record current, so the log was not searched for them.
    EXPECT_EQ(library().loggedFiles()->stamp, LoggedFiles::stampOf(logPath()));

    // Another copy of the application appends a row: the record no longer describes the log.
    QFile log(logPath());
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write("2024-01-02 00:00,h,\"n\",\"t\",\"u\",20240101,other,\"other.mp4\",,\n");
    log.close();
    EXPECT_EQ(logFile(QStringLiteral("other"), QStringLiteral("other.mp4")), Outcome::AlreadyLogged);
    EXPECT_EQ(logFile(QStringLiteral("other"), QStringLiteral("other (1).mp4")), Outcome::Appended);
}
