// The library's records under the failures that cost users rows: a full disk (a small tmpfs in a
// private mount namespace) and a second process writing the same files. Both run the real log
// writer and store in a forked child, which reports what it saw through a pipe.
#include "CSVLogFixture.h"

#include "records/FailedDownloadStore.h"
#include "records/OriginalSourceStore.h"

#include <QDataStream>
#include <QFile>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Outcome = CSVLogger::LogOutcome;

// A forked child running `work`; finish() returns what it reported, or none when it did not end
// normally. The child never returns into the test framework. Fork before any other thread of the
// test takes a lock that the child needs.
struct Child
{
    pid_t pid = -1;
    int fd = -1;
};

Child start(const std::function<QVariantMap()> &work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        ::close(fds[0]);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << work();
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fds[1], bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                ::_exit(2);
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

std::optional<QVariantMap> finish(const Child &child)
{
    if (child.pid < 0)
        return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(child.fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(child.fd);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    QVariantMap report;
    QDataStream in(bytes);
    in >> report;
    return report;
}

bool writeText(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Makes this (single-threaded, forked) process root of its own user and mount namespaces, so it
// can mount a tmpfs that no one else sees. The reason when it cannot.
std::optional<QString> enterPrivateMounts()
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return QStringLiteral("unshare(CLONE_NEWUSER | CLONE_NEWNS): %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    writeText("/proc/self/setgroups", "deny");
    if (!writeText("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
        || !writeText("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
        return QStringLiteral("cannot map the user into the new namespace");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("cannot make the mounts private: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return std::nullopt;
}

std::optional<QString> mountSmallDisk(const QString &folder)
{
    QDir().mkpath(folder);
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k,mode=0755") != 0)
        return QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return std::nullopt;
}

// Fills the file system of `folder` with one file; returns its path.
QString fillDisk(const QString &folder)
{
    const QString path = folder + QStringLiteral("/filler");
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0600);
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    ::close(fd);
    return path;
}

void freeSpace(const QString &filler, qint64 bytes)
{
    QFile file(filler);
    file.resize(std::max<qint64>(0, file.size() - bytes));
}

OriginalSource sourceTitled(const QString &title)
{
    OriginalSource source;
    source.keyType = QStringLiteral("video_id");
    source.sourceType = SourceCategory::Manual;
    source.title = title;
    source.addedDate = QStringLiteral("2024-01-01 00:00");
    return source;
}

// The row logId() writes, as withoutDates() shows it.
QByteArray rowOf(const QString &videoId, const QString &title = QStringLiteral("title"))
{
    return CSVLogger::formatRow({QStringLiteral("DATE"), QStringLiteral("handle"), QStringLiteral("Name"), title,
                                 QStringLiteral("https://example.com/v/") + videoId, QStringLiteral("20240101"),
                                 videoId, QStringLiteral("file [") + videoId + QStringLiteral("].mp4"), {}, {}})
               .toUtf8()
        + '\n';
}

QString longTitle(int i)
{
    return QStringLiteral("row %1 with a title long enough to fill a small disk within a few dozen rows").arg(i);
}

} // namespace

class RecordsDurabilityTest : public CSVLogFixture
{};

// A full disk never empties a file that a rewrite replaces, never leaves part of a row, and every
// failure is reported. (Qt 6.4's QSaveFile reported success here and left the log empty.)
TEST_F(RecordsDurabilityTest, AFullDiskLosesNothingAndReportsEachFailure)
{
    const QString libraryDisk = QFileInfo(QFileInfo(logPath()).absolutePath()).absolutePath();
    const QString dataDisk = QFileInfo(masterPath()).absolutePath();
    constexpr int rows = 120;

    const auto report = finish(start([&] {
        QVariantMap r;
        if (const auto reason = enterPrivateMounts()) {
            r["skip"] = *reason;
            return r;
        }
        for (const QString &disk : {libraryDisk, dataDisk}) {
            if (const auto reason = mountSmallDisk(disk)) {
                r["skip"] = *reason;
                return r;
            }
        }
        for (int i = 0; i < 3; ++i)
            logId(QStringLiteral("d%1").arg(i));
        OriginalSourceStore store;
        store.appendEvent(QStringLiteral("a"), sourceTitled(QStringLiteral("A")));
        store.appendEvent(QStringLiteral("b"), sourceTitled(QStringLiteral("B")));
        QFile failed(FailedDownloadStore::filePath());
        failed.open(QIODevice::WriteOnly);
        failed.write(R"([{"date":"2024-01-01 00:00","url":"https:\/\/a","error":"e"}])");
        failed.close();
        r["log0"] = logBytes();
        r["master0"] = masterBytes();
        r["store0"] = readFile(OriginalSourceStore::filePath());
        r["failed0"] = readFile(FailedDownloadStore::filePath());

        const QString libraryFiller = fillDisk(libraryDisk);
        const QString dataFiller = fillDisk(dataDisk);
        r["labelEdit"] = CSVLogger::updateLabel(QStringLiteral("d1"), {}, QStringLiteral("new label"));
        r["logEdit"] = logBytes();
        r["masterEdit"] = masterBytes();
        r["deleteKey"] = store.deleteKey(QStringLiteral("a"));
        r["storeAfter"] = readFile(OriginalSourceStore::filePath());
        r["stillFound"] = store.lookup(QStringLiteral("a"), std::nullopt).has_value();
        r["failedRemove"] = FailedDownloadStore::remove(QStringLiteral("https://a"));
        r["failedAfter"] = readFile(FailedDownloadStore::filePath());

        // Room for a few rows only: the disk fills in the middle of the run.
        freeSpace(libraryFiller, 4096);
        freeSpace(dataFiller, 4096);
        QVariantList outcomes;
        for (int i = 0; i < rows; ++i)
            outcomes << int(logId(QStringLiteral("r%1").arg(i), longTitle(i)));
        r["outcomes"] = outcomes;
        r["fillerSize"] = QFileInfo(libraryFiller).size();
        r["logFinal"] = logBytes();
        r["masterFinal"] = masterBytes();
        return r;
    }));
    ASSERT_TRUE(report) << "the child did not finish";
    if (report->contains("skip"))
        GTEST_SKIP() << "no private tmpfs can be mounted here, so the full disk cannot be staged: "
                     << report->value("skip").toString().toStdString();

    const QByteArray log0 = report->value("log0").toByteArray();
    const QByteArray master0 = report->value("master0").toByteArray();
    ASSERT_EQ(withoutDates(log0), QByteArray(kHeader) + rowOf("d0") + rowOf("d1") + rowOf("d2"));
    ASSERT_EQ(master0, log0);

    EXPECT_FALSE(report->value("labelEdit").toBool());
    EXPECT_EQ(report->value("logEdit").toByteArray(), log0);
    EXPECT_EQ(report->value("masterEdit").toByteArray(), master0);

    EXPECT_FALSE(report->value("deleteKey").toBool());
    EXPECT_EQ(report->value("storeAfter").toByteArray(), report->value("store0").toByteArray());
    EXPECT_EQ(report->value("store0").toByteArray().count('\n'), 2);
    EXPECT_TRUE(report->value("stillFound").toBool());

    EXPECT_FALSE(report->value("failedRemove").toBool());
    EXPECT_EQ(report->value("failedAfter").toByteArray(), report->value("failed0").toByteArray());

    // Every row reported as appended is in the library log, whole and in order, and nothing else.
    QByteArray appended;
    QList<QByteArray> expectedRows;
    const QVariantList outcomes = report->value("outcomes").toList();
    ASSERT_EQ(outcomes.size(), rows);
    for (int i = 0; i < rows; ++i) {
        const auto outcome = Outcome(outcomes.at(i).toInt());
        ASSERT_NE(outcome, Outcome::AlreadyLogged) << i;
        if (outcome == Outcome::Appended)
            expectedRows << rowOf(QStringLiteral("r%1").arg(i), longTitle(i));
    }
    EXPECT_GT(expectedRows.size(), 0);
    EXPECT_LT(expectedRows.size(), rows) << "the disk never filled: " << report->value("fillerSize").toLongLong();
    for (const QByteArray &row : expectedRows)
        appended += row;
    EXPECT_EQ(withoutDates(report->value("logFinal").toByteArray()), withoutDates(log0) + appended);

    // The master log holds some of them (its own disk filled too), each whole, in the same order.
    const QByteArray masterFinal = withoutDates(report->value("masterFinal").toByteArray());
    ASSERT_TRUE(masterFinal.startsWith(withoutDates(master0)));
    QByteArray rest = masterFinal.mid(withoutDates(master0).size());
    for (const QByteArray &row : expectedRows) {
        if (rest.startsWith(row))
            rest = rest.mid(row.size());
    }
    EXPECT_EQ(rest, QByteArray());
}

// One copy of the application edits labels and deletes source records while another appends:
// every row and event the appending copy was told is written is there, byte for byte.
TEST_F(RecordsDurabilityTest, TwoProcessesWritingTheSameRecordsLoseNothing)
{
    createAppDataFolder();
    logId(QStringLiteral("abc"));
    { OriginalSourceStore().appendEvent(QStringLiteral("x"), sourceTitled(QStringLiteral("X"))); }
    constexpr int rows = 300;
    constexpr int events = 100;

    const Child child = start([&] {
        QVariantMap r;
        QVariantList outcomes;
        OriginalSourceStore store;
        for (int i = 0; i < rows; ++i) {
            outcomes << int(logId(QStringLiteral("p%1").arg(i)));
            if (i < events) {
                const QString key = QStringLiteral("c%1").arg(i);
                r[key] = store.appendEvent(key, sourceTitled(key.toUpper()));
            }
        }
        r["outcomes"] = outcomes;
        return r;
    });
    // This process edits until the appending one has finished.
    std::atomic<bool> appending{true};
    std::optional<QVariantMap> report;
    std::thread waiter([&] {
        report = finish(child);
        appending = false;
    });
    int edits = 0;
    OriginalSourceStore store;
    while (appending) {
        CSVLogger::updateLabel(QStringLiteral("abc"), {}, QStringLiteral("label %1").arg(++edits));
        store.deleteKey(QStringLiteral("x"));
    }
    waiter.join();
    ASSERT_TRUE(report) << "the appending process did not finish";
    EXPECT_GT(edits, 1);

    const QVariantList outcomes = report->value("outcomes").toList();
    ASSERT_EQ(outcomes.size(), rows);
    QByteArray appended;
    for (int i = 0; i < rows; ++i) {
        ASSERT_EQ(Outcome(outcomes.at(i).toInt()), Outcome::Appended) << i;
        appended += rowOf(QStringLiteral("p%1").arg(i));
    }
    // The label edits rewrote the first row; the appended rows follow it, byte for byte.
    for (const QByteArray &text : {logBytes(), masterBytes()}) {
        const QByteArray plain = withoutDates(text);
        ASSERT_TRUE(plain.startsWith(kHeader));
        const qsizetype firstEnd = plain.indexOf('\n', qsizetype(strlen(kHeader)));
        ASSERT_GT(firstEnd, 0);
        const QStringList first = CSVLogger::parseRow(QString::fromUtf8(plain.mid(qsizetype(strlen(kHeader)),
                                                                             firstEnd - qsizetype(strlen(kHeader)))));
        EXPECT_EQ(first.value(int(CSVLogger::Column::VideoId)), "abc");
        EXPECT_EQ(first.value(int(CSVLogger::Column::ProjectTag)), QStringLiteral("label %1").arg(edits));
        EXPECT_EQ(plain.mid(firstEnd + 1), appended);
    }

    const QHash<QString, OriginalSource> records = OriginalSourceStore().cache();
    EXPECT_FALSE(records.contains(QStringLiteral("x")));
    for (int i = 0; i < events; ++i) {
        const QString key = QStringLiteral("c%1").arg(i);
        ASSERT_TRUE(report->value(key).toBool()) << i;
        EXPECT_EQ(records.value(key).title, key.toUpper()) << i;
    }
    EXPECT_EQ(readFile(OriginalSourceStore::filePath()).count('\n'), events);
}
