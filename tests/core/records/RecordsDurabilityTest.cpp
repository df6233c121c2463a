// The library's records under the failures that cost users rows: a full disk (a small tmpfs in a
// private mount namespace) and a second process writing the same files. Both run the real log
// writer and store in a forked child, which reports what it saw through a pipe.
#include "CSVLogFixture.h"
#include "PrivateMounts.h"

#include "core/records/Library.h"
#include "core/records/FailedDownloadStore.h"
#include "core/records/OriginalSourceStore.h"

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

using namespace PrivateMounts;
using Outcome = CSVLogger::LogOutcome;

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
    return CSVLogger::formatRow({.downloadDate = QStringLiteral("DATE"),
                                 .row = {.handle = QStringLiteral("handle"),
                                         .displayName = QStringLiteral("Name"),
                                         .title = title,
                                         .url = QStringLiteral("https://example.com/v/") + videoId,
                                         .uploadDate = QStringLiteral("20240101"),
                                         .videoId = videoId,
                                         .filename = QStringLiteral("file [") + videoId + QStringLiteral("].mp4")}})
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
        if (const auto reason = stageSmallDisks({libraryDisk, dataDisk})) {
            r[QStringLiteral("skip")] = *reason;
            return r;
        }
        for (int i = 0; i < 3; ++i)
            logId(QStringLiteral("d%1").arg(i));
        OriginalSourceStore store{library()};
        store.appendEvent(QStringLiteral("a"), sourceTitled(QStringLiteral("A")));
        store.appendEvent(QStringLiteral("b"), sourceTitled(QStringLiteral("B")));
        QFile failed(FailedDownloadStore::filePath());
        failed.open(QIODevice::WriteOnly);
        failed.write(R"([{"date":"2024-01-01 00:00","url":"https:\/\/a","error":"e"}])");
        failed.close();
        r[QStringLiteral("log0")] = logBytes();
        r[QStringLiteral("master0")] = masterBytes();
        r[QStringLiteral("store0")] = readFile(OriginalSourceStore::filePathIn(library().folder()));
        r[QStringLiteral("failed0")] = readFile(FailedDownloadStore::filePath());

        const QString libraryFiller = fillDisk(libraryDisk);
        const QString dataFiller = fillDisk(dataDisk);
        r[QStringLiteral("labelEdit")] = library().log().updateLabel(QStringLiteral("d1"), {}, QStringLiteral("new label"));
        r[QStringLiteral("logEdit")] = logBytes();
        r[QStringLiteral("masterEdit")] = masterBytes();
        r[QStringLiteral("deleteKey")] = store.deleteKey(QStringLiteral("a"));
        r[QStringLiteral("storeAfter")] = readFile(OriginalSourceStore::filePathIn(library().folder()));
        r[QStringLiteral("stillFound")] = store.lookup(QStringLiteral("a"), std::nullopt).has_value();
        r[QStringLiteral("failedRemove")] = FailedDownloadStore::remove(QStringLiteral("https://a"));
        r[QStringLiteral("failedAfter")] = readFile(FailedDownloadStore::filePath());

        // Room for a few rows only: the disk fills in the middle of the run.
        freeSpace(libraryFiller, 4096);
        freeSpace(dataFiller, 4096);
        QVariantList outcomes;
        for (int i = 0; i < rows; ++i)
            outcomes << int(logId(QStringLiteral("r%1").arg(i), longTitle(i)));
        r[QStringLiteral("outcomes")] = outcomes;
        r[QStringLiteral("fillerSize")] = QFileInfo(libraryFiller).size();
        r[QStringLiteral("logFinal")] = logBytes();
        r[QStringLiteral("masterFinal")] = masterBytes();
        return r;
    }));
    ASSERT_TRUE(report) << "the child did not finish";
    if (report->contains(QStringLiteral("skip")))
        GTEST_SKIP() << "no private tmpfs can be mounted here, so the full disk cannot be staged: "
                     << report->value(QStringLiteral("skip")).toString().toStdString();

    const QByteArray log0 = report->value(QStringLiteral("log0")).toByteArray();
    const QByteArray master0 = report->value(QStringLiteral("master0")).toByteArray();
    ASSERT_EQ(withoutDates(log0), QByteArray(kHeader) + rowOf(QStringLiteral("d0")) + rowOf(QStringLiteral("d1")) + rowOf(QStringLiteral("d2")));
    ASSERT_EQ(master0, log0);

    EXPECT_FALSE(report->value(QStringLiteral("labelEdit")).toBool());
    EXPECT_EQ(report->value(QStringLiteral("logEdit")).toByteArray(), log0);
    EXPECT_EQ(report->value(QStringLiteral("masterEdit")).toByteArray(), master0);

    EXPECT_FALSE(report->value(QStringLiteral("deleteKey")).toBool());
    EXPECT_EQ(report->value(QStringLiteral("storeAfter")).toByteArray(), report->value(QStringLiteral("store0")).toByteArray());
    EXPECT_EQ(report->value(QStringLiteral("store0")).toByteArray().count('\n'), 2);
    EXPECT_TRUE(report->value(QStringLiteral("stillFound")).toBool());

    EXPECT_FALSE(report->value(QStringLiteral("failedRemove")).toBool());
    EXPECT_EQ(report->value(QStringLiteral("failedAfter")).toByteArray(), report->value(QStringLiteral("failed0")).toByteArray());

    // Every row reported as appended is in the library log, whole and in order, and nothing else.
    QByteArray appended;
    QList<QByteArray> expectedRows;
    const QVariantList outcomes = report->value(QStringLiteral("outcomes")).toList();
    ASSERT_EQ(outcomes.size(), rows);
    for (int i = 0; i < rows; ++i) {
        const auto outcome = Outcome(outcomes.at(i).toInt());
        ASSERT_NE(outcome, Outcome::AlreadyLogged) << i;
        if (outcome == Outcome::Appended)
            expectedRows << rowOf(QStringLiteral("r%1").arg(i), longTitle(i));
    }
    EXPECT_GT(expectedRows.size(), 0);
    EXPECT_LT(expectedRows.size(), rows) << "the disk never filled: " << report->value(QStringLiteral("fillerSize")).toLongLong();
    for (const QByteArray &row : expectedRows)
        appended += row;
    EXPECT_EQ(withoutDates(report->value(QStringLiteral("logFinal")).toByteArray()), withoutDates(log0) + appended);

    // The master log holds some of them (its own disk filled too), each whole, in the same order.
    const QByteArray masterFinal = withoutDates(report->value(QStringLiteral("masterFinal")).toByteArray());
    ASSERT_TRUE(masterFinal.startsWith(withoutDates(master0)));
    QByteArray rest = masterFinal.mid(withoutDates(master0).size());
    for (const QByteArray &row : expectedRows) {
        if (rest.startsWith(row))
            rest = rest.mid(row.size());
    }
    EXPECT_EQ(rest, QByteArray());
}

// The master log's disk fills while the library log takes every row: once there is room again,
// the start-up mend, and failing that the next append, give the master log every acknowledged row
// it lacks, byte for byte and in order.
TEST_F(RecordsDurabilityTest, TheMasterLogGetsEveryAcknowledgedRowItMissedOnAFullDisk)
{
    const QString dataDisk = QFileInfo(masterPath()).absolutePath();
    constexpr int rows = 60;

    const auto report = finish(start([&] {
        QVariantMap r;
        if (const auto reason = stageSmallDisks({dataDisk})) {
            r[QStringLiteral("skip")] = *reason;
            return r;
        }
        for (int i = 0; i < 3; ++i)
            logId(QStringLiteral("d%1").arg(i));
        QString filler = fillDisk(dataDisk);
        QVariantList outcomes;
        for (int i = 0; i < rows; ++i)
            outcomes << int(logId(QStringLiteral("r%1").arg(i), longTitle(i)));
        r[QStringLiteral("outcomes")] = outcomes;
        r[QStringLiteral("masterFull")] = masterBytes();
        QFile::remove(filler);
        r[QStringLiteral("mended")] = library().log().mendMasterLog();
        r[QStringLiteral("log1")] = logBytes();
        r[QStringLiteral("master1")] = masterBytes();

        // Again, and no start-up in between: the first append that can write the master log mends it.
        filler = fillDisk(dataDisk);
        for (int i = 0; i < 5; ++i)
            outcomes << int(logId(QStringLiteral("s%1").arg(i), longTitle(i)));
        QFile::remove(filler);
        outcomes << int(logId(QStringLiteral("t")));
        r[QStringLiteral("outcomes2")] = outcomes;
        r[QStringLiteral("log2")] = logBytes();
        r[QStringLiteral("master2")] = masterBytes();
        return r;
    }));
    ASSERT_TRUE(report) << "the child did not finish";
    if (report->contains(QStringLiteral("skip")))
        GTEST_SKIP() << "no private tmpfs can be mounted here, so the full disk cannot be staged: "
                     << report->value(QStringLiteral("skip")).toString().toStdString();

    for (const QVariant &outcome : report->value(QStringLiteral("outcomes2")).toList())
        ASSERT_EQ(Outcome(outcome.toInt()), Outcome::Appended);
    QByteArray expected = QByteArray(kHeader) + rowOf(QStringLiteral("d0")) + rowOf(QStringLiteral("d1")) + rowOf(QStringLiteral("d2"));
    const QByteArray masterFull = withoutDates(report->value(QStringLiteral("masterFull")).toByteArray());
    EXPECT_TRUE(masterFull.startsWith(expected));
    for (int i = 0; i < rows; ++i)
        expected += rowOf(QStringLiteral("r%1").arg(i), longTitle(i));
    EXPECT_LT(masterFull.size(), expected.size()) << "the disk never filled";
    EXPECT_EQ(withoutDates(report->value(QStringLiteral("log1")).toByteArray()), expected);
    EXPECT_EQ(report->value(QStringLiteral("master1")).toByteArray(), report->value(QStringLiteral("log1")).toByteArray());
    // More than the newest few: every row the master log lacked.
    EXPECT_GT(report->value(QStringLiteral("mended")).toInt(), 16);

    for (int i = 0; i < 5; ++i)
        expected += rowOf(QStringLiteral("s%1").arg(i), longTitle(i));
    expected += rowOf(QStringLiteral("t"));
    EXPECT_EQ(withoutDates(report->value(QStringLiteral("log2")).toByteArray()), expected);
    EXPECT_EQ(report->value(QStringLiteral("master2")).toByteArray(), report->value(QStringLiteral("log2")).toByteArray());
}

// One copy of the application edits labels and deletes source records while another appends:
// every row and event the appending copy was told is written is there, byte for byte.
TEST_F(RecordsDurabilityTest, TwoProcessesWritingTheSameRecordsLoseNothing)
{
    createAppDataFolder();
    logId(QStringLiteral("abc"));
    { OriginalSourceStore(library()).appendEvent(QStringLiteral("x"), sourceTitled(QStringLiteral("X"))); }
    constexpr int rows = 300;
    constexpr int events = 100;

    const Child child = start([&] {
        QVariantMap r;
        QVariantList outcomes;
        OriginalSourceStore store{library()};
        for (int i = 0; i < rows; ++i) {
            outcomes << int(logId(QStringLiteral("p%1").arg(i)));
            if (i < events) {
                const QString key = QStringLiteral("c%1").arg(i);
                r[key] = store.appendEvent(key, sourceTitled(key.toUpper()));
            }
        }
        r[QStringLiteral("outcomes")] = outcomes;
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
    OriginalSourceStore store{library()};
    while (appending) {
        library().log().updateLabel(QStringLiteral("abc"), {}, QStringLiteral("label %1").arg(++edits));
        store.deleteKey(QStringLiteral("x"));
    }
    waiter.join();
    ASSERT_TRUE(report) << "the appending process did not finish";
    EXPECT_GT(edits, 1);

    const QVariantList outcomes = report->value(QStringLiteral("outcomes")).toList();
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
        const LoggedRow first = CSVLogger::parseRow(QString::fromUtf8(plain.mid(qsizetype(strlen(kHeader)),
                                                                             firstEnd - qsizetype(strlen(kHeader)))));
        EXPECT_EQ(first.row.videoId, QStringLiteral("abc"));
        EXPECT_EQ(first.row.projectTag, QStringLiteral("label %1").arg(edits));
        EXPECT_EQ(plain.mid(firstEnd + 1), appended);
    }

    const QHash<QString, OriginalSource> records = OriginalSourceStore(library()).cache();
    EXPECT_FALSE(records.contains(QStringLiteral("x")));
    for (int i = 0; i < events; ++i) {
        const QString key = QStringLiteral("c%1").arg(i);
        ASSERT_TRUE(report->value(key).toBool()) << i;
        EXPECT_EQ(records.value(key).title, key.toUpper()) << i;
    }
    EXPECT_EQ(readFile(OriginalSourceStore::filePathIn(library().folder())).count('\n'), events);
}
