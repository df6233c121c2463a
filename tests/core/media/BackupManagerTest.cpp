#include "SettledFork.h"
#include "WaitFor.h"
#include "../download/QStringPrinter.h"
#include "core/base/Defaults.h"
#include "core/base/Paths.h"
#include "core/media/BackupManager.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"

#include "TempHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

namespace {

constexpr char kHeader[] =
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
constexpr char kRow[] = "2024-01-01 10:00,h,N,T,https://a.example/1,20240101,Id0000001,clip.mp4,,abc\n";

const QLatin1String prefix = BackupManager::logBackupPrefix;
const QLatin1String suffix = BackupManager::logBackupSuffix;

QString logBackupName(const QDateTime &time)
{
    return prefix + time.toString(BackupManager::stampFormat) + suffix;
}

// The names that stay after pruning `names` at `now`.
QSet<QString> survivors(const QStringList &names, const QDateTime &now)
{
    QSet<QString> left(names.cbegin(), names.cend());
    for (const QString &pruned : BackupManager::namesToPrune(names, prefix, suffix, now))
        left.remove(pruned);
    return left;
}

// A thread logging `rows` rows through the library, then setting `done`. The rows are long, so
// that a copy or a rewrite racing an unlocked append would catch one half written.
QThread *startAppending(Library &library, int rows, std::atomic<bool> &done)
{
    QThread *appender = QThread::create([&library, rows, &done] {
        const QString title(4000, u't');
        for (int i = 0; i < rows; ++i)
            library.log().log(
                {.handle = QStringLiteral("h"),
                 .displayName = QStringLiteral("N"),
                 .title = title,
                 .url = QStringLiteral("https://a.example/%1").arg(i),
                 .uploadDate = QStringLiteral("20240101"),
                 .videoId = QStringLiteral("Row%1").arg(i, 6, 10, QLatin1Char('0')),
                 .filename = QStringLiteral("clip %1.mp4").arg(i)});
        done = true;
    });
    appender->start();
    return appender;
}

// Whether every line after the header is a whole row, the last one ended.
bool holdsWholeRows(const QByteArray &text)
{
    bool whole = text.endsWith('\n');
    for (const QByteArray &line : text.trimmed().split('\n').mid(1))
        whole = whole && CSVLogger::parseCSVLine(QString::fromUtf8(line)).size() == CSVLogger::columnCount;
    return whole;
}

// Wednesday 18 March 2026, noon, local time.
const QDateTime kNow(QDate(2026, 3, 18), QTime(12, 0));

QStringList dailyBackups(int days)
{
    QStringList names;
    for (int i = 0; i < days; ++i)
        names.append(logBackupName(kNow.addDays(-i).addSecs(-3 * 3600)));
    return names;
}

class BackupManagerTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_library = std::make_unique<Library>(settings());
    }

    void TearDown() override
    {
        m_library.reset();
        TempHomeTest::TearDown();
    }

    void writeLog(const QByteArray &text) const
    {
        QDir().mkpath(m_library->dataFolder());
        QFile file(m_library->logPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    static QStringList backups()
    {
        return QDir(BackupManager::backupDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    static QString backupPath(const QString &name) { return BackupManager::backupDir() + u'/' + name; }

    static void putBackup(const QString &name, const QByteArray &text)
    {
        QDir().mkpath(BackupManager::backupDir());
        QFile file(backupPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

};

} // namespace

TEST(BackupTiersTest, FourteenFromTodayKeepTheFiveNewest)
{
    QStringList names;
    for (int i = 0; i < 14; ++i)
        names.append(logBackupName(QDateTime(kNow.date(), QTime(8, i))));
    EXPECT_EQ(survivors(names, kNow), QSet<QString>(names.cend() - 5, names.cend()));
}

TEST(BackupTiersTest, ThirtyDailyKeepTodayTheWeekBeforeAndOnePerWeek)
{
    const QStringList names = dailyBackups(30);
    // Today, the seven days before, then the newest of each Monday-to-Sunday week: Tuesday 10
    // March (its week reaches into the last seven days), Sunday 8 March, 1 March and 22 February.
    QSet<QString> expected;
    for (int i = 0; i <= 7; ++i)
        expected.insert(names.at(i));
    for (const QDate day : {QDate(2026, 3, 10), QDate(2026, 3, 8), QDate(2026, 3, 1), QDate(2026, 2, 22)})
        expected.insert(logBackupName(QDateTime(day, QTime(9, 0))));
    EXPECT_EQ(survivors(names, kNow), expected);
}

TEST(BackupTiersTest, NeverMoreThanTwentyTheOldestGoFirst)
{
    const QStringList names = dailyBackups(400);
    const QSet<QString> left = survivors(names, kNow);
    EXPECT_EQ(left.size(), 20);
    EXPECT_TRUE(left.contains(survivors(dailyBackups(30), kNow)));
    // Twelve weeks before the seven days remain; nothing older than them.
    QStringList sorted(left.cbegin(), left.cend());
    sorted.sort();
    EXPECT_EQ(sorted.first(), logBackupName(QDateTime(QDate(2025, 12, 28), QTime(9, 0))));
}

TEST(BackupTiersTest, UnreadableStampsAreNeverPrunedAndEqualStampsKeepTheFirst)
{
    const QDateTime lastWeek = kNow.addDays(-3);
    const QString first = logBackupName(lastWeek);
    // Every occurrence of the prefix is removed before the stamp is read, so this names the same time.
    const QString second = prefix + prefix + lastWeek.toString(BackupManager::stampFormat) + suffix;
    const QStringList names{first,
                            second,
                            prefix + QStringLiteral("yesterday") + suffix,
                            prefix + QStringLiteral("2026-02-30-120000") + suffix};
    EXPECT_EQ(BackupManager::namesToPrune(names, prefix, suffix, kNow), QStringList{second});
    EXPECT_EQ(BackupManager::namesToPrune({second, first}, prefix, suffix, kNow), QStringList{first});
}

TEST_F(BackupManagerTest, ALogWithoutDataRowsIsNeverBackedUp)
{
    BackupManager::backupOnLaunch(*m_library, kNow);
    EXPECT_TRUE(backups().isEmpty());
    writeLog(QByteArray(kHeader) + "\n  \n");
    BackupManager::backupOnLaunch(*m_library, kNow);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(BackupManagerTest, TheLaunchCopyIsTheLogsBytesWhateverTheirSizeOrForm)
{
    QByteArray rows;
    while (rows.size() < 3 * 1024 * 1024)
        rows += kRow;
    struct Case
    {
        const char *name;
        QByteArray log;
        bool copied;
    };
    const Case cases[] = {
        {"megabytes of rows", QByteArray(kHeader) + rows, true},
        {"the first row after a long run of blank lines", QByteArray(kHeader) + QByteArray(200 * 1024, '\n') + kRow, true},
        {"only blank lines after the header", QByteArray(kHeader) + QByteArray(200 * 1024, '\n'), false},
        {"bytes that are no text, and no final line break",
         QByteArray(kHeader) + "2024-01-01 10:00,\xff\xfe,N,T\r\n\r\nrest", true},
    };
    int second = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeLog(c.log);
        const QDateTime at = kNow.addSecs(++second);
        BackupManager::backupOnLaunch(*m_library, at);
        EXPECT_EQ(QFileInfo::exists(backupPath(logBackupName(at))), c.copied);
        if (c.copied) {
            EXPECT_EQ(readFile(backupPath(logBackupName(at))), c.log);
        }
    }
}

TEST_F(BackupManagerTest, ARunCopiesTheLogAndTheStoreUnderOneStampAndPrunes)
{
    writeLog(QByteArray(kHeader) + kRow);
    const QByteArray store = "{\"key\":\"k\",\"ts\":\"t\",\"data\":{}}\n";
    QFile storeFile(m_library->dataFolder() + QStringLiteral("/Corvantis_origins.json"));
    ASSERT_TRUE(storeFile.open(QIODevice::WriteOnly));
    storeFile.write(store);
    storeFile.close();
    // Five older log backups from today: with the run's own copy they are six, and the oldest goes.
    QDir().mkpath(BackupManager::backupDir());
    for (int i = 0; i < 5; ++i)
        QFile(backupPath(logBackupName(QDateTime(kNow.date(), QTime(8, i))))).open(QIODevice::WriteOnly);

    BackupManager::backupOnLaunch(*m_library, kNow);
    const QString stamp = kNow.toString(BackupManager::stampFormat);
    EXPECT_EQ(readFile(backupPath(logBackupName(kNow))), QByteArray(kHeader) + kRow);
    EXPECT_EQ(QFile::permissions(backupPath(logBackupName(kNow))).toInt() & 0x0077, 0);
    EXPECT_EQ(readFile(backupPath(QStringLiteral("Corvantis_origins_backup_") + stamp + QStringLiteral(".json"))), store);
    EXPECT_FALSE(QFileInfo::exists(backupPath(logBackupName(QDateTime(kNow.date(), QTime(8, 0))))));
    EXPECT_EQ(backups().size(), 6);

    // A second run within the same second leaves the first copy as it was.
    writeLog(QByteArray(kHeader) + kRow + kRow);
    BackupManager::backupOnLaunch(*m_library, kNow);
    EXPECT_EQ(readFile(backupPath(logBackupName(kNow))), QByteArray(kHeader) + kRow);
}

TEST_F(BackupManagerTest, ABackupTakenWhileRowsAreAppendedHoldsOnlyWholeRows)
{
    writeLog(QByteArray(kHeader) + kRow);
    std::atomic<bool> done{false};
    QThread *appender = startAppending(library(), 400, done);
    int runs = 0;
    QStringList torn;
    while (!done) {
        // A different second for each run, so no copy is refused for its name; each copy is read
        // before later runs prune it.
        const QDateTime stamp = kNow.addSecs(runs++);
        BackupManager::backupOnLaunch(*m_library, stamp);
        const QByteArray copy = readFile(backupPath(logBackupName(stamp)));
        if (!holdsWholeRows(copy))
            torn.append(logBackupName(stamp));
    }
    appender->wait();
    delete appender;
    EXPECT_TRUE(torn.isEmpty()) << torn.join(u' ').toStdString();
    EXPECT_GT(runs, 1);
}

TEST_F(BackupManagerTest, BackupsAreListedNewestFirstWithTheirRows)
{
    QDir().mkpath(BackupManager::backupDir());
    const QDateTime older(QDate(2026, 3, 1), QTime(9, 5, 7));
    putBackup(logBackupName(older), QByteArray(kHeader) + kRow + "\n" + kRow);
    putBackup(logBackupName(kNow), QByteArray(kHeader));
    putBackup(prefix + QStringLiteral("hand made") + suffix, "");
    putBackup(QStringLiteral("Corvantis_origins_backup_2026-03-18-120000.json"), "{}\n");

    const QList<BackupManager::Backup> listed = BackupManager::availableBackups();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed.at(0), (BackupManager::Backup{prefix + QStringLiteral("hand made") + suffix, QStringLiteral("hand made"), 0}));
    EXPECT_EQ(listed.at(1).filename, logBackupName(kNow));
    EXPECT_EQ(listed.at(1).rows, 0);
    EXPECT_EQ(listed.at(2).filename, logBackupName(older));
    EXPECT_EQ(listed.at(2).rows, 2);
    EXPECT_EQ(listed.at(2).date, QLocale().toString(older, QStringLiteral("MMM d, yyyy 'at' h:mm AP")));
}

TEST_F(BackupManagerTest, RestoreRefusesNamesThatAreNoLogBackup)
{
    writeLog(QByteArray(kHeader) + kRow);
    QDir().mkpath(BackupManager::backupDir());
    QFile(backupPath(QStringLiteral("Corvantis_origins_backup_2026-03-18-120000.json"))).open(QIODevice::WriteOnly);
    QFile(homePath(QStringLiteral("elsewhere.csv"))).open(QIODevice::WriteOnly);
    for (const QString &name : {logBackupName(kNow), QStringLiteral("Corvantis_origins_backup_2026-03-18-120000.json"),
                                prefix + QStringLiteral("/../../../../elsewhere") + suffix})
        EXPECT_FALSE(BackupManager::restore(*m_library, name)) << name.toStdString();
    EXPECT_EQ(readFile(m_library->logPath()), QByteArray(kHeader) + kRow);
}

TEST_F(BackupManagerTest, RestoreReadsOnlyRegularFilesOfTheBackupFolder)
{
    writeLog(QByteArray(kHeader) + kRow);
    QDir().mkpath(BackupManager::backupDir());
    const QString secret = writeFile(QStringLiteral("secret.txt"), "root:x:0:0:root:/root:/bin/sh\n");
    const QString linked = logBackupName(kNow);
    ASSERT_TRUE(QFile::link(secret, backupPath(linked)));
    const QString fifo = logBackupName(kNow.addSecs(-60));
    ASSERT_EQ(::mkfifo(QFile::encodeName(backupPath(fifo)).constData(), 0600), 0);

    for (const QString &name : {linked, fifo})
        EXPECT_FALSE(BackupManager::restore(*m_library, name)) << name.toStdString();
    EXPECT_EQ(readFile(m_library->logPath()), QByteArray(kHeader) + kRow);
    EXPECT_TRUE(BackupManager::availableBackups().isEmpty());
}

// A backup whose bytes are no download log (damaged, or something else under the name) never
// becomes the log: the restore fails, and the log stays byte for byte with every row.
TEST_F(BackupManagerTest, RestoreRefusesAFileThatIsNoDownloadLog)
{
    const QByteArray current = QByteArray(kHeader) + kRow + "2024-01-01,h,N,Caf\xe9,u,d,i2,f,,s\n";
    writeLog(current);
    const QList<QByteArray> notLogs = {
        QByteArray("\x93\x17garbage\n\xff\xfe,,,\n\x01\n"),
        QByteArray(kRow) + kRow,
        QByteArray(),
        QByteArray("title,url\nT,https://a.example/1\n"),
    };
    int second = 0;
    for (const QByteArray &bytes : notLogs) {
        const QString name = logBackupName(kNow.addDays(-1).addSecs(second++));
        putBackup(name, bytes);
        EXPECT_FALSE(BackupManager::restore(*m_library, name, kNow)) << bytes.toStdString();
        EXPECT_EQ(readFile(m_library->logPath()), current);
    }
    // An older version's header, with fewer columns and a byte order mark, is a log.
    const QByteArray older = "\xEF\xBB\xBF" "download_date,username,title,url,video_id\n2024-01-01,h,T,u,i\n";
    putBackup(logBackupName(kNow.addDays(-2)), older);
    EXPECT_TRUE(BackupManager::restore(*m_library, logBackupName(kNow.addDays(-2)), kNow));
    EXPECT_EQ(readFile(m_library->logPath()), older);
    EXPECT_EQ(readFile(backupPath(logBackupName(kNow))), current);
}

TEST_F(BackupManagerTest, RestoreWithoutALogPutsTheCopyInPlace)
{
    const QByteArray saved = QByteArray(kHeader) + kRow;
    putBackup(logBackupName(kNow), saved);
    QSignalSpy changed(m_library.get(), &Library::logChanged);

    EXPECT_TRUE(BackupManager::restore(*m_library, logBackupName(kNow)));
    EXPECT_EQ(readFile(m_library->logPath()), saved);
    EXPECT_EQ(QFile::permissions(m_library->logPath()).toInt() & 0x0077, 0);
    EXPECT_TRUE(changed.wait(kEventLimitMs));
    // Nothing is left beside the log.
    EXPECT_EQ(QDir(m_library->dataFolder()).entryList(QDir::Files), QStringList{CSVLogger::logFileName});
}

TEST_F(BackupManagerTest, RestoreOverALogBacksUpTheLogItReplaces)
{
    const QByteArray saved = QByteArray(kHeader) + kRow;
    const QByteArray current = saved + "2024-02-01 10:00,h,N,T,https://a.example/2,20240101,Id0000002,new.mp4,,abc\n";
    writeLog(current);
    const QDateTime earlier = kNow.addDays(-2);
    putBackup(logBackupName(earlier), saved);

    EXPECT_TRUE(BackupManager::restore(*m_library, logBackupName(earlier), kNow));
    EXPECT_EQ(readFile(m_library->logPath()), saved);
    EXPECT_EQ(readFile(backupPath(logBackupName(kNow))), current);
    EXPECT_EQ(readFile(backupPath(logBackupName(earlier))), saved);
}

TEST_F(BackupManagerTest, TheListingReadsEachBackupAndNamesItsDate)
{
    EXPECT_TRUE(BackupManager::availableBackups().isEmpty()) << "no backups folder";
    QDir().mkpath(BackupManager::backupDir());
    EXPECT_TRUE(BackupManager::availableBackups().isEmpty()) << "an empty backups folder";

    const QDateTime first(QDate(2026, 3, 1), QTime(9, 41));
    const QDateTime second(QDate(2026, 3, 2), QTime(9, 41));
    const QDateTime third(QDate(2026, 3, 3), QTime(9, 41));
    putBackup(logBackupName(first), QByteArray(kHeader) + kRow);
    putBackup(logBackupName(second), QByteArray(kHeader) + kRow + " \t\r\n" + kRow + QByteArray(kRow).left(10));
    putBackup(logBackupName(third), QByteArray(kHeader) + kRow + kRow + kRow);
    // Sorted above every stamp: header only, not UTF-8, an unreadable stamp, no download log at
    // all; and a store backup.
    putBackup(prefix + QStringLiteral("x-header") + suffix, QByteArray(kHeader) + "\n\n");
    putBackup(prefix + QStringLiteral("x-random") + suffix, "\x93\x17garbage\n\xff\xfe,,,\n\x01\n");
    putBackup(prefix + QStringLiteral("x-latin1") + suffix, QByteArray(kHeader) + "2024-01-01,h,N,Caf\xe9,u,d,i,f,,s\n");
    putBackup(prefix + QStringLiteral("x-yesterday") + suffix, QByteArray(kHeader) + kRow);
    putBackup(QStringLiteral("Corvantis_origins_backup_2026-03-04-094100.json"), "{}\n");

    const auto date = [](const QDateTime &time) {
        return QLocale().toString(time, QStringLiteral("MMM d, yyyy 'at' h:mm AP"));
    };
    const QList<BackupManager::Backup> expected{
        {prefix + QStringLiteral("x-yesterday") + suffix, QStringLiteral("x-yesterday"), 1},
        {prefix + QStringLiteral("x-random") + suffix, QStringLiteral("x-random"), 0},
        {prefix + QStringLiteral("x-latin1") + suffix, QStringLiteral("x-latin1"), 1},
        {prefix + QStringLiteral("x-header") + suffix, QStringLiteral("x-header"), 0},
        {logBackupName(third), date(third), 3},
        {logBackupName(second), date(second), 2}, // its last row was cut
        {logBackupName(first), date(first), 1},
    };
    EXPECT_EQ(BackupManager::availableBackups(), expected);
}

TEST_F(BackupManagerTest, ARestoreReplacesTheLogByteForByteAndFailsOnAVanishedBackup)
{
    writeLog(QByteArray(kHeader) + kRow);
    // Not UTF-8, no final line feed, a blank line: the log becomes exactly these bytes.
    const QByteArray saved = QByteArray(kHeader) + "\n2024-01-01,h,N,Caf\xe9,u,d,i,f,,s";
    putBackup(logBackupName(kNow.addDays(-1)), saved);

    EXPECT_TRUE(BackupManager::restore(*m_library, logBackupName(kNow.addDays(-1)), kNow));
    EXPECT_EQ(readFile(m_library->logPath()), saved);

    // A backup deleted after the sheet listed it.
    ASSERT_TRUE(QFile::remove(backupPath(logBackupName(kNow.addDays(-1)))));
    EXPECT_FALSE(BackupManager::restore(*m_library, logBackupName(kNow.addDays(-1)), kNow.addSecs(1)));
    EXPECT_EQ(readFile(m_library->logPath()), saved);
}

TEST_F(BackupManagerTest, ALogThatIsNotTextIsKeptBeforeARestoreAndOneThatCannotBeKeptStopsIt)
{
    const QByteArray current = QByteArray(kHeader) + "2024-01-01,h,N,Caf\xe9,u,d,i,f,,s\n";
    writeLog(current);
    const QDateTime earlier = kNow.addDays(-1);
    putBackup(logBackupName(earlier), QByteArray(kHeader) + kRow);

    // The replaced log's copy cannot be written (a folder holds its name): the log stays.
    ASSERT_TRUE(QDir().mkpath(backupPath(logBackupName(kNow))));
    EXPECT_FALSE(BackupManager::restore(*m_library, logBackupName(earlier), kNow));
    EXPECT_EQ(readFile(m_library->logPath()), current);

    const QDateTime later = kNow.addSecs(1);
    EXPECT_TRUE(BackupManager::restore(*m_library, logBackupName(earlier), later));
    EXPECT_EQ(readFile(backupPath(logBackupName(later))), current);
    EXPECT_EQ(readFile(m_library->logPath()), QByteArray(kHeader) + kRow);
}

TEST_F(BackupManagerTest, RowsAppendedWhileRestoresRunStayWhole)
{
    writeLog(QByteArray(kHeader) + kRow);
    putBackup(logBackupName(kNow.addDays(-1)), QByteArray(kHeader) + kRow);

    std::atomic<bool> done{false};
    QThread *appender = startAppending(library(), 300, done);
    int restores = 0;
    while (!done) {
        // A new stamp each time, so that every replaced log is kept under a name of its own.
        EXPECT_TRUE(BackupManager::restore(*m_library, logBackupName(kNow.addDays(-1)), kNow.addSecs(restores++)));
    }
    appender->wait();
    delete appender;
    EXPECT_GT(restores, 1);

    QStringList torn;
    QStringList files = backups();
    files.append(QStringLiteral("the log"));
    for (const QString &name : std::as_const(files)) {
        const QByteArray text = readFile(name == QStringLiteral("the log") ? m_library->logPath() : backupPath(name));
        if (!text.startsWith(kHeader) || !holdsWholeRows(text))
            torn.append(name);
    }
    EXPECT_TRUE(torn.isEmpty()) << torn.join(u' ').toStdString();
}

// A kill during a backup of a large log (at start-up or quit) leaves no cut file under a backup
// name: a backup is written under a hidden name, synced and only then named. What the kill left
// under the hidden name goes at the next start.
TEST_F(BackupManagerTest, ABackupCutByAKillIsNeverLeftUnderABackupName)
{
    QByteArray log(kHeader);
    for (int i = 0; log.size() < 24 * 1024 * 1024; ++i)
        log += "2024-01-01 10:00,h,N," + QByteArray(400, 't') + ",https://a.example/" + QByteArray::number(i)
            + ",20240101,Id" + QByteArray::number(i) + ",clip.mp4,,\n";
    writeLog(log);
    QDir().mkpath(BackupManager::backupDir());
    const auto partials = [] {
        return QDir(BackupManager::backupDir()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    };

    const pid_t child = SettledFork::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0;; ++i)
            BackupManager::backupOnLaunch(*m_library, kNow.addSecs(i));
    }
    // Killed while a copy is being written, after at least one was completed.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000 && (backups().size() - partials().size() < 2 || partials().isEmpty()))
        QThread::usleep(200);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    QStringList named = backups();
    for (const QString &partial : partials())
        named.removeAll(partial);
    ASSERT_FALSE(named.isEmpty());
    for (const QString &name : named) {
        if (name.startsWith(prefix)) {
            EXPECT_EQ(readFile(backupPath(name)), log) << name.toStdString();
        }
    }
    for (const BackupManager::Backup &backup : BackupManager::availableBackups())
        EXPECT_GT(backup.rows, 0);

    // The next start clears what the kill left.
    writeLog(QByteArray(kHeader));
    BackupManager::backupOnLaunch(*m_library, kNow.addDays(1));
    EXPECT_TRUE(partials().isEmpty());
}

// A file whose last line was cut (by an earlier version's killed backup, or by hand) is listed
// without the cut row and never restored: it would put a cut row in place of the log's whole ones.
TEST_F(BackupManagerTest, RestoreRefusesABackupWhoseLastLineIsCut)
{
    const QByteArray current = QByteArray(kHeader) + kRow;
    writeLog(current);
    const QByteArray head = QByteArray(kHeader) + kRow;
    const QByteArray last = "2024-01-02 10:00,h,N,T,https://a.example/2,20240102,Id0000002,clip2.mp4,,"
                            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n";
    const QByteArray whole = head + last;
    // Cut in the middle of a field, after a comma, and inside the checksum.
    for (const qsizetype kept : {qsizetype(20), qsizetype(17), last.size() - 3}) {
        SCOPED_TRACE(kept);
        const QString name = logBackupName(kNow.addDays(-1));
        putBackup(name, head + last.left(kept));
        const QList<BackupManager::Backup> listed = BackupManager::availableBackups();
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed.at(0).rows, 1);
        EXPECT_FALSE(BackupManager::restore(*m_library, name, kNow));
        EXPECT_EQ(readFile(m_library->logPath()), current);
        QFile::remove(backupPath(name));
    }
    // Whole but for its final line feed, the last row counts.
    putBackup(logBackupName(kNow.addDays(-1)), whole.chopped(1));
    EXPECT_EQ(BackupManager::availableBackups().at(0).rows, 2);
    EXPECT_TRUE(BackupManager::restore(*m_library, logBackupName(kNow.addDays(-1)), kNow));
    EXPECT_EQ(readFile(m_library->logPath()), whole.chopped(1));
}
