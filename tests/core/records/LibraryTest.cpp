// The library object: one folder for everyone, its entries read off the GUI thread and kept
// current after appends, and a folder switch that takes the source store and entries along.
#include "WaitFor.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/base/WorkPool.h"
#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/records/LoggedFiles.h"
#include "core/records/OriginalSourceStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

std::atomic<int> g_guiThreadReads{0};
std::atomic<int> g_reads{0};

// Moves the log's time of modification well back, so that a write right after it cannot fall
// within the same tick of the file system's clock.
void setWrittenLongAgo(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(9, 0)), QFileDevice::FileModificationTime));
}

// A lock held by another thread (a write, another task) from construction until release().
class HeldElsewhere
{
public:
    explicit HeldElsewhere(QRecursiveMutex &lock)
        : m_thread([this, &lock] {
            const QMutexLocker guard(&lock);
            m_held.release();
            m_done.acquire();
        })
    {
        m_held.acquire();
    }
    ~HeldElsewhere() { release(); }
    HeldElsewhere(const HeldElsewhere &) = delete;
    HeldElsewhere &operator=(const HeldElsewhere &) = delete;
    void release()
    {
        if (!m_thread.joinable())
            return;
        m_done.release();
        m_thread.join();
    }

private:
    QSemaphore m_held;
    QSemaphore m_done;
    std::thread m_thread;
};

void countRead()
{
    ++g_reads;
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        ++g_guiThreadReads;
}

void logRow(Library &library, const QString &url, const QString &videoId, const QString &title)
{
    library.log().log(
        {.handle = QStringLiteral("@someone"),
         .displayName = QStringLiteral("Someone"),
         .title = title,
         .url = url,
         .uploadDate = QStringLiteral("20240101"),
         .videoId = videoId,
         .filename = title + QStringLiteral(" [") + videoId + QStringLiteral("].mp4")});
}

} // namespace

class LibraryTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        g_reads = 0;
        g_guiThreadReads = 0;
        HistoryEntries::setReadObserverForTesting(&countRead);
        m_library = std::make_unique<Library>(settings());
    }
    void TearDown() override
    {
        HistoryEntries::setReadObserverForTesting(nullptr);
        m_library.reset();
        TempHomeTest::TearDown();
    }

    void waitReady()
    {
        QFuture<void> ready = m_library->whenEntriesReady();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready.isFinished() && m_library->entriesReady(); }, kEventLimitMs));
    }
    // Writes `contents` as the log and waits for its whole read, of `rows` rows.
    [[nodiscard]] bool readLog(const QByteArray &contents, qsizetype rows)
    {
        writeFile(m_library->logPath(), contents);
        const quint64 earlier = m_library->entriesVersion();
        m_library->reloadEntries();
        return waitFor([&] { return m_library->entriesVersion() > earlier && m_library->entries().size() == rows; });
    }

};

TEST_F(LibraryTest, TheFolderAndItsLogFollowTheSetting)
{
    EXPECT_EQ(m_library->folder(), homePath(QStringLiteral("Videos/Corvantis")));
    EXPECT_EQ(m_library->logPath(), homePath(QStringLiteral("Videos/Corvantis/_library/Corvantis_downloads.csv")));
    EXPECT_EQ(m_library->log().csvPath(), m_library->logPath());
}

TEST_F(LibraryTest, EntriesAreReadOffTheGuiThreadAndAnswerByAddressAndId)
{
    logRow(*m_library, QStringLiteral("https://v.example/a"), QStringLiteral("a1"), QStringLiteral("old"));
    logRow(*m_library, QStringLiteral("https://v.example/b"), QStringLiteral("b1"), QStringLiteral("other"));
    logRow(*m_library, QStringLiteral("https://v.example/a"), QStringLiteral("a2"), QStringLiteral("new"));
    EXPECT_FALSE(m_library->entriesReady());
    EXPECT_TRUE(m_library->entries().isEmpty());
    waitReady();

    EXPECT_EQ(m_library->entries().size(), 3);
    EXPECT_GE(g_reads.load(), 1);
    EXPECT_EQ(g_guiThreadReads.load(), 0);
    // The newest row of an address answers.
    ASSERT_TRUE(m_library->entryForURL(QStringLiteral("https://v.example/a")));
    EXPECT_EQ(m_library->entryForURL(QStringLiteral("https://v.example/a"))->title, QStringLiteral("new"));
    EXPECT_EQ(m_library->entryForVideoId(QStringLiteral(" b1 "))->title, QStringLiteral("other"));
    EXPECT_FALSE(m_library->entryForURL(QStringLiteral("https://V.example/a")));
    EXPECT_FALSE(m_library->entryForVideoId(QString()));
}

// Every window waiting for the first read hears of it: Qt keeps one continuation per future, and
// a second window's wait on a shared one took the first one's place.
TEST_F(LibraryTest, EveryoneWaitingForTheFirstReadIsTold)
{
    writeFile(m_library->logPath(), QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + "\n2024-01-01 10:00,u,U,T,https://example.com/a,NA,a,a.mp4,,\n");
    m_library = std::make_unique<Library>(settings());
    QObject context;
    int told[2] = {0, 0};
    for (int &one : told)
        m_library->whenEntriesReady().then(&context, [&one] { ++one; });
    ASSERT_TRUE(waitFor([&told] { return told[0] == 1 && told[1] == 1; })) << told[0] << told[1];
    EXPECT_TRUE(m_library->entriesReady());
}

TEST_F(LibraryTest, AnAppendedRowIsAnsweredBeforeTheLogIsReadAgain)
{
    waitReady();
    const int readsBefore = g_reads;
    QSignalSpy changed(m_library.get(), &Library::logChanged);
    logRow(*m_library, QStringLiteral("https://v.example/c"), QStringLiteral("c1"), QStringLiteral("fresh"));
    // One turn of the event loop hands the row over; the full read only follows it.
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_library->entryForURL(QStringLiteral("https://v.example/c")));
    EXPECT_EQ(m_library->entryForURL(QStringLiteral("https://v.example/c"))->videoId, QStringLiteral("c1"));
    EXPECT_EQ(m_library->entries().constFirst().title, QStringLiteral("fresh"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return g_reads > readsBefore; }, kEventLimitMs));
    EXPECT_EQ(g_guiThreadReads.load(), 0);
}

TEST_F(LibraryTest, ASwitchMovesTheLogTheStoreAndTheEntriesToTheNewFolder)
{
    logRow(*m_library, QStringLiteral("https://v.example/a"), QStringLiteral("a1"), QStringLiteral("first library"));
    OriginalSource source;
    source.title = QStringLiteral("A film");
    ASSERT_TRUE(m_library->originalSources().appendEvent(QStringLiteral("a1"), source));
    waitReady();

    const QString other = homePath(QStringLiteral("Other"));
    QSignalSpy switched(m_library.get(), &Library::folderChanged);
    m_library->setFolder(other);
    ASSERT_EQ(switched.count(), 1);
    EXPECT_EQ(switched.first().first().toString(), other);
    EXPECT_EQ(settings().downloadFolderPath(), other);
    EXPECT_EQ(m_library->log().csvPath(), other + QStringLiteral("/_library/Corvantis_downloads.csv"));
    EXPECT_FALSE(m_library->entriesReady());
    EXPECT_FALSE(m_library->entryForVideoId(QStringLiteral("a1")));
    EXPECT_FALSE(m_library->originalSources().lookup(QStringLiteral("a1"), std::nullopt));

    waitReady();
    EXPECT_TRUE(m_library->entries().isEmpty());
    m_library->setFolder(QString());
    EXPECT_EQ(m_library->folder(), homePath(QStringLiteral("Videos/Corvantis")));
    waitReady();
    EXPECT_TRUE(m_library->entryForVideoId(QStringLiteral("a1")));
    EXPECT_TRUE(m_library->originalSources().lookup(QStringLiteral("a1"), std::nullopt));
}

TEST_F(LibraryTest, ALibraryClosedWhileItsLogIsReadIsLeftAloneByTheRead)
{
    logRow(*m_library, QStringLiteral("https://v.example/a"), QStringLiteral("a1"), QStringLiteral("only"));
    // Each library is gone before, or just as, its read finishes; none may be handed anything.
    for (int round = 0; round < 40; ++round) {
        auto closing = std::make_unique<Library>(settings());
        QFuture<void> ready = closing->whenEntriesReady();
        QThread::usleep(static_cast<unsigned long>(round * 50));
        closing.reset();
    }
    WorkPool::waitForDone();
    QCoreApplication::processEvents();
    waitReady();
    EXPECT_EQ(m_library->entries().size(), 1);
}

TEST_F(LibraryTest, RowsAppendedWhileAWindowSharesTheEntriesArriveInOrder)
{
    logRow(*m_library, QStringLiteral("https://v.example/a"), QStringLiteral("a1"), QStringLiteral("oldest"));
    waitReady();
    // Held as the history list holds them: the rows go in front of a copy made off this thread.
    const EntryStore held = m_library->entries();
    const quint64 before = m_library->entriesVersion();
    const QStringList titles{QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")};
    for (const QString &title : titles) {
        m_library->noteRowAppended({.downloadDate = QStringLiteral("2024-03-01 09:00"),
                                    .row = {.handle = QStringLiteral("@u"),
                                            .displayName = QStringLiteral("U"),
                                            .title = title,
                                            .url = QStringLiteral("https://v.example/") + title,
                                            .uploadDate = QStringLiteral("20240101"),
                                            .videoId = title + QStringLiteral("1"),
                                            .filename = title + QStringLiteral(".mp4"),
                                            .projectTag = QStringLiteral("Label ") + title}});
    }
    // The look-ups answer as soon as the rows are handed over, before they reach the entries.
    QCoreApplication::processEvents();
    for (const QString &title : titles) {
        ASSERT_TRUE(m_library->entryForURL(QStringLiteral("https://v.example/") + title)) << title.toStdString();
        EXPECT_EQ(m_library->entryForVideoId(title + QStringLiteral("1"))->title, title);
    }
    EXPECT_TRUE(m_library->loggedFileNames().contains(QStringLiteral("e.mp4")));
    EXPECT_EQ(m_library->projectLabels(), (QStringList{QStringLiteral("Label d"), QStringLiteral("Label e"), QStringLiteral("Label f")}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return m_library->entries().size() == 4; }, kEventLimitMs));
    QStringList order;
    for (const HistoryEntry &entry : m_library->entries())
        order.append(entry.title);
    EXPECT_EQ(order, (QStringList{QStringLiteral("f"), QStringLiteral("e"), QStringLiteral("d"), QStringLiteral("oldest")}));
    EXPECT_EQ(m_library->entries().constLast().id, held.constFirst().id);
    EXPECT_EQ(held.size(), 1);
    // Every step only grew at the top, so a holder of any earlier version is told by how much.
    EXPECT_TRUE(m_library->addedSince(m_library->entriesVersion() - 1).has_value());
    EXPECT_GT(m_library->entriesVersion(), before);
    for (const QString &title : titles)
        EXPECT_EQ(m_library->entryForURL(QStringLiteral("https://v.example/") + title)->title, title);
    EXPECT_EQ(m_library->entryForURL(QStringLiteral("https://v.example/a"))->title, QStringLiteral("oldest"));
}

TEST_F(LibraryTest, AReadThatLandsWhileAppendedRowsAreOnTheirWayShowsEachRowOnce)
{
    logRow(*m_library, QStringLiteral("https://v.example/a"), QStringLiteral("a1"), QStringLiteral("oldest"));
    waitReady();
    const EntryStore held = m_library->entries();
    logRow(*m_library, QStringLiteral("https://v.example/b"), QStringLiteral("b1"), QStringLiteral("second"));
    m_library->reloadEntries();
    logRow(*m_library, QStringLiteral("https://v.example/c"), QStringLiteral("c1"), QStringLiteral("third"));
    // Settled: the read that follows the last write has landed and nothing changes after it.
    ASSERT_TRUE(waitFor([&] { return m_library->entries().size() == 3 && m_library->entriesSettledForTesting(); }));
    QStringList order;
    for (const HistoryEntry &entry : m_library->entries())
        order.append(entry.title);
    EXPECT_EQ(order, (QStringList{QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("oldest")}));
}

TEST_F(LibraryTest, WhatANewReadReplacesIsFreedOnAWorker)
{
    logRow(*m_library, QStringLiteral("https://v.example/a"), QStringLiteral("a1"), QStringLiteral("only"));
    waitReady();
    const std::weak_ptr<LoggedFiles> replaced = m_library->loggedFiles();
    ASSERT_FALSE(replaced.expired());
    // Every worker is done while the GUI thread is still handing the new read over: what the
    // old read held must be gone by then, or the GUI thread frees it when the hand-over returns.
    std::optional<bool> heldAfterWorkers;
    QObject receiver;
    QObject::connect(m_library.get(), &Library::entriesChanged, &receiver, [&] {
        WorkPool::waitForDone();
        heldAfterWorkers = !replaced.expired();
    });
    // Its time moved, its bytes the same: a log untouched since its read would not be read again.
    const QString log = m_library->logPath();
    setWrittenLongAgo(log);
    m_library->reloadEntries();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldAfterWorkers.has_value(); }, kEventLimitMs));
    EXPECT_FALSE(*heldAfterWorkers);
    EXPECT_EQ(m_library->entries().size(), 1);
}

TEST_F(LibraryTest, EachChangeOfTheEntriesSaysWhetherTheyOnlyGrewAtTheTop)
{
    logRow(*m_library, QStringLiteral("https://v.example/a"), QStringLiteral("a1"), QStringLiteral("first"));
    waitReady();
    // The read that the first row's change asks for lands too: a read still on its way when the next
    // row is appended would start from the entries before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_library->entriesSettledForTesting(); }, kEventLimitMs));
    const quint64 first = m_library->entriesVersion();
    EXPECT_EQ(m_library->addedSince(first), 0);

    // An appended row, then the full read that follows it and finds the same rows.
    const int readsBefore = g_reads;
    logRow(*m_library, QStringLiteral("https://v.example/b"), QStringLiteral("b1"), QStringLiteral("second"));
    // The row is put in front on a later turn; the read after the change waits for the changes to
    // pause, so it comes after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_library->entriesVersion() > first; }, kEventLimitMs));
    const quint64 appended = m_library->entriesVersion();
    EXPECT_EQ(m_library->addedSince(first), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return g_reads > readsBefore && m_library->entriesVersion() > appended; }, kEventLimitMs));
    EXPECT_EQ(m_library->addedSince(appended), 0);
    EXPECT_EQ(m_library->addedSince(first), std::nullopt); // more than one change ago: unknown

    // A log rewritten with other rows is read anew.
    const quint64 beforeRewrite = m_library->entriesVersion();
    writeFile(m_library->logPath(),
              "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
              "2024-03-01 09:00,ann,Ann,Other,https://v.example/o,20240101,o1,other.mp4,,\n");
    m_library->reloadEntries();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_library->entriesVersion() > beforeRewrite; }, kEventLimitMs));
    EXPECT_EQ(m_library->addedSince(beforeRewrite), std::nullopt);

    const quint64 beforeSwitch = m_library->entriesVersion();
    m_library->setFolder(homePath(QStringLiteral("elsewhere")));
    EXPECT_EQ(m_library->addedSince(beforeSwitch), std::nullopt);
}

namespace {

QByteArray logLine(int n, const QByteArray &filename = {})
{
    const QByteArray id = "v" + QByteArray::number(n);
    return "2024-03-01 09:00,ann,Ann,title " + id + ",https://v.example/" + id + ",20240101," + id + ","
        + (filename.isEmpty() ? "file " + id + ".mp4" : filename) + ",,\n";
}

void appendTo(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(bytes);
}

} // namespace

// After the log changed on disk, rows that were only appended are read from where the last read
// ended; anything else is read whole. The oldest row is edited in place first (same length, same
// file, far from the end): only a whole read sees the edit.
TEST_F(LibraryTest, ALogThatOnlyGrewIsReadFromWhereTheLastReadEnded)
{
    constexpr int rows = 80; // more than the bytes a read's mark compares before its end
    const QByteArray header =
        "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
    struct Case
    {
        const char *name;
        std::function<void(const QString &log, const QByteArray &before)> change;
        qsizetype entries;
        bool whole;
    };
    const Case cases[] = {
        {"a row appended by another program", [](const QString &log, const QByteArray &) { appendTo(log, logLine(rows)); },
         rows + 1, false},
        {"several rows appended at once",
         [](const QString &log, const QByteArray &) { appendTo(log, logLine(rows) + logLine(rows + 1) + logLine(rows + 2)); },
         rows + 3, false},
        // Only the time of the edit tells it from a log untouched since the read.
        {"nothing appended", [](const QString &, const QByteArray &) {}, rows, true},
        {"a row for a file already logged (folded by the whole read)",
         [](const QString &log, const QByteArray &) { appendTo(log, logLine(rows, "file v3.mp4")); }, rows, true},
        // Written beside the log and renamed over it, as a rewrite does: another file with the
        // same bytes before the old end and more after them.
        {"the log replaced by a longer one",
         [](const QString &log, const QByteArray &before) {
             QFile file(log + QStringLiteral(".new"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(before + logLine(rows));
             file.close();
             ASSERT_EQ(std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(log).constData()), 0);
         },
         rows + 1, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QByteArray contents = header;
        for (int n = 0; n < rows; ++n)
            contents += logLine(n);
        const QString log = writeFile(m_library->logPath(), contents);
        setWrittenLongAgo(log);
        const quint64 earlier = m_library->entriesVersion();
        m_library->reloadEntries();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return m_library->entriesVersion() > earlier && m_library->entries().size() == rows; }, 10000));
        const quint64 read = m_library->entriesVersion();
        const QUuid oldestId = m_library->entries().constLast().id;

        {
            QFile file(log);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            const QByteArray edited = QByteArray(contents).replace("title v0,", "TITLE v0,");
            file.write(edited);
            contents = edited;
        }
        test.change(log, contents);
        m_library->reloadEntries();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_library->entriesVersion() > read; }, kEventLimitMs));

        EXPECT_EQ(m_library->entries().size(), test.entries);
        EXPECT_EQ(m_library->entries().constLast().title, test.whole ? QStringLiteral("TITLE v0") : QStringLiteral("title v0"));
        EXPECT_EQ(m_library->entries().constFirst().videoId, test.entries > rows ? QStringLiteral("v") + QString::number(test.entries - 1) : QStringLiteral("v79"));
        if (!test.whole) {
            // The rows read before keep their ids, and a holder of the earlier entries learns that
            // they only grew at the top.
            EXPECT_EQ(m_library->entries().constLast().id, oldestId);
            EXPECT_EQ(m_library->addedSince(read), test.entries - rows);
        }
        // The appended rows count in the duplicate test's index, which describes the log as it is.
        const std::shared_ptr<LoggedFiles> logged = m_library->loggedFiles();
        ASSERT_TRUE(logged);
        EXPECT_EQ(logged->stamp, LoggedFiles::stampOf(log));
        EXPECT_TRUE(logged->mayHold(m_library->entries().constFirst().videoId, m_library->entries().constFirst().filename));
        EXPECT_EQ(m_library->entryForVideoId(m_library->entries().constFirst().videoId)->id,
                  m_library->entries().constFirst().id);
    }
}

namespace {

QByteArray logOf(int rows)
{
    QByteArray contents =
        "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
    for (int n = 0; n < rows; ++n)
        contents += logLine(n);
    return contents;
}

QByteArray rowLine(const QByteArray &url, const QByteArray &videoId, const QByteArray &title)
{
    return "2024-03-01 09:00,ann,Ann," + title + ",https://v.example/" + url + ",20240101," + videoId + "," + title
        + ".mp4,,\n";
}

} // namespace

// Showing the history reads the log again each time: one untouched since the last read is not
// read at all, its rows kept as they are. A write that leaves every byte as it was still moves the
// file's times, and that log is read whole.
TEST_F(LibraryTest, ALogUntouchedSinceTheLastReadIsNotReadAgain)
{
    const QString log = writeFile(m_library->logPath(), logOf(40));
    setWrittenLongAgo(log);
    const quint64 first = m_library->entriesVersion();
    m_library->reloadEntries();
    ASSERT_TRUE(waitFor([&] { return m_library->entriesVersion() > first && m_library->entries().size() == 40; }));
    const EntryStore read = m_library->entries();
    const quint64 version = m_library->entriesVersion();
    m_library->reloadEntries();
    ASSERT_TRUE(waitFor([&] { return m_library->entriesVersion() > version; }));
    EXPECT_TRUE(m_library->entries().sharesRowsWith(read));
    EXPECT_EQ(m_library->addedSince(version), 0);

    // Looked at again while another task holds the log's lock for a moment (the master log's
    // mend takes it at launch): nothing was there to hand over, so the read after it still finds
    // the log untouched rather than reading it whole.
    {
        HeldElsewhere other(m_library->log().lock());
        const quint64 locked = m_library->entriesVersion();
        m_library->reloadEntries();
        ASSERT_TRUE(waitFor([&] { return m_library->entriesVersion() > locked; }));
    }
    const quint64 after = m_library->entriesVersion();
    m_library->reloadEntries();
    ASSERT_TRUE(waitFor([&] { return m_library->entriesVersion() > after; }));
    EXPECT_TRUE(m_library->entries().sharesRowsWith(read)) << "read whole after the lock was held";

    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray same = file.readAll();
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(same), same.size());
    }
    const quint64 rewritten = m_library->entriesVersion();
    m_library->reloadEntries();
    ASSERT_TRUE(waitFor([&] { return m_library->entriesVersion() > rewritten; }));
    EXPECT_FALSE(m_library->entries().sharesRowsWith(read));
    EXPECT_EQ(m_library->entries().size(), 40);
}

// Reads of appended rows keep the look-ups of the rows read before and add their own: they
// answer as a whole read of the same log does, the newest row of an address or id first, and
// nothing of them outlives a switch to another library.
TEST_F(LibraryTest, ReadsOfAppendedRowsAnswerAsAWholeReadOfTheLogDoes)
{
    constexpr int rows = 80;
    QByteArray contents = logOf(rows);
    ASSERT_TRUE(readLog(contents, rows));
    const QString log = m_library->logPath();
    const QUuid oldestId = m_library->entries().constLast().id;
    const std::shared_ptr<LoggedFiles> logged = m_library->loggedFiles();

    const auto readAfter = [&](const QByteArray &appended) {
        const quint64 before = m_library->entriesVersion();
        appendTo(log, appended);
        m_library->reloadEntries();
        return waitFor([&] { return m_library->entriesVersion() > before && m_library->entriesSettledForTesting(); });
    };
    const auto byURL = [&](const QString &url) {
        const auto entry = m_library->entryForURL(url.startsWith(u'h') ? url : QStringLiteral("https://v.example/") + url);
        return entry ? entry->title : QStringLiteral("(none)");
    };
    const auto byId = [&](const QString &videoId) {
        const auto entry = m_library->entryForVideoId(videoId);
        return entry ? entry->title : QStringLiteral("(none)");
    };

    // An address and an id that rows read before hold already.
    ASSERT_TRUE(readAfter(rowLine("v5", "w1", "again v5") + rowLine("w2", "v7", "again v7")));
    EXPECT_EQ(byURL(QStringLiteral("v5")), QStringLiteral("again v5"));
    EXPECT_EQ(byId(QStringLiteral("v7")), QStringLiteral("again v7"));
    EXPECT_EQ(byId(QStringLiteral("v5")), QStringLiteral("title v5"));
    EXPECT_EQ(byURL(QStringLiteral("v7")), QStringLiteral("title v7"));

    // A second read of appended rows: both reads' rows and those read first answer, the newest
    // first, also where it is a row of the read before.
    ASSERT_TRUE(readAfter(rowLine("v5", "w3", "third v5") + rowLine("w4", "w1", "again w1")));
    EXPECT_EQ(byURL(QStringLiteral("v5")), QStringLiteral("third v5"));
    EXPECT_EQ(byId(QStringLiteral("w1")), QStringLiteral("again w1"));
    EXPECT_EQ(byId(QStringLiteral("v7")), QStringLiteral("again v7"));
    EXPECT_EQ(byURL(QStringLiteral("w2")), QStringLiteral("again v7"));
    EXPECT_EQ(byURL(QStringLiteral("v79")), QStringLiteral("title v79"));

    // A row this process appends is shown at once and then read with the others.
    const quint64 beforeOwn = m_library->entriesVersion();
    logRow(*m_library, QStringLiteral("https://v.example/v9"), QStringLiteral("w5"), QStringLiteral("own v9"));
    ASSERT_TRUE(waitFor([&] { return m_library->entriesVersion() >= beforeOwn + 2 && m_library->entriesSettledForTesting(); }));
    EXPECT_EQ(byURL(QStringLiteral("v9")), QStringLiteral("own v9"));
    EXPECT_EQ(byId(QStringLiteral("w5")), QStringLiteral("own v9"));

    // Every read only added rows, and the duplicate test's index was added to, never copied.
    ASSERT_EQ(m_library->entries().size(), rows + 5);
    EXPECT_EQ(m_library->entries().constLast().id, oldestId);
    EXPECT_EQ(m_library->loggedFiles(), logged);
    EXPECT_EQ(logged->stamp, LoggedFiles::stampOf(log));
    QStringList answers;
    for (const HistoryEntry &entry : m_library->entries()) {
        EXPECT_TRUE(logged->mayHold(entry.videoId, entry.filename)) << entry.title.toStdString();
        EXPECT_TRUE(m_library->loggedFileNames().contains(entry.filename)) << entry.title.toStdString();
        answers << byURL(entry.url) + u'|' + byId(entry.videoId);
    }

    // A whole read of the same log, which alone sees an edit in place far from its end.
    const qsizetype date = contents.indexOf(",20240101,");
    contents.replace(date, 10, ",20240102,");
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(contents);
    }
    const quint64 beforeWhole = m_library->entriesVersion();
    m_library->reloadEntries();
    ASSERT_TRUE(waitFor([&] { return m_library->entriesVersion() > beforeWhole && m_library->entriesSettledForTesting(); }));
    ASSERT_EQ(m_library->entries().constLast().uploadDate, QStringLiteral("20240102"));
    QStringList wholeAnswers;
    for (const HistoryEntry &entry : m_library->entries())
        wholeAnswers << byURL(entry.url) + u'|' + byId(entry.videoId);
    EXPECT_EQ(wholeAnswers, answers);

    // Another library answers only for its own rows, appended ones too.
    m_library->setFolder(homePath(QStringLiteral("Other")));
    waitReady();
    EXPECT_EQ(byURL(QStringLiteral("v5")), QStringLiteral("(none)"));
    EXPECT_EQ(byId(QStringLiteral("w1")), QStringLiteral("(none)"));
    const quint64 beforeOther = m_library->entriesVersion();
    logRow(*m_library, QStringLiteral("https://v.example/v5"), QStringLiteral("x1"), QStringLiteral("other v5"));
    ASSERT_TRUE(waitFor([&] { return m_library->entriesVersion() >= beforeOther + 2 && m_library->entriesSettledForTesting(); }));
    EXPECT_EQ(byURL(QStringLiteral("v5")), QStringLiteral("other v5"));
    EXPECT_EQ(byId(QStringLiteral("v7")), QStringLiteral("(none)"));
    EXPECT_FALSE(m_library->loggedFileNames().contains(QStringLiteral("again v5.mp4")));
}

// A read of appended rows handed over while a write holds the log's lock does not wait for it:
// the duplicate test's index then goes on describing the log as it was, and the next read reads
// the log whole, which alone sees an edit in place far from its end.
TEST_F(LibraryTest, AReadOfAppendedRowsHandedOverDuringAWriteLeavesTheNextReadWhole)
{
    constexpr int rows = 80;
    QByteArray contents = logOf(rows);
    ASSERT_TRUE(readLog(contents, rows));
    const QString log = m_library->logPath();
    const std::optional<LoggedFiles::Stamp> readStamp = m_library->loggedFiles()->stamp;

    appendTo(log, logLine(rows));
    HeldElsewhere writer(m_library->log().lock());
    const quint64 beforeAppend = m_library->entriesVersion();
    m_library->reloadEntries();
    const bool landed = waitFor([&] { return m_library->entriesVersion() > beforeAppend; });
    writer.release();
    ASSERT_TRUE(landed);
    EXPECT_EQ(m_library->entries().constFirst().videoId, QStringLiteral("v80"));
    EXPECT_EQ(m_library->loggedFiles()->stamp, readStamp);
    EXPECT_NE(m_library->loggedFiles()->stamp, LoggedFiles::stampOf(log));

    contents += logLine(rows);
    contents.replace("title v0,", "TITLE v0,");
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(contents);
    }
    appendTo(log, logLine(rows + 1));
    const quint64 beforeWhole = m_library->entriesVersion();
    m_library->reloadEntries();
    ASSERT_TRUE(waitFor([&] { return m_library->entriesVersion() > beforeWhole && m_library->entriesSettledForTesting(); }));
    EXPECT_EQ(m_library->entries().constLast().title, QStringLiteral("TITLE v0"));
    ASSERT_EQ(m_library->entries().size(), rows + 2);
    const std::shared_ptr<LoggedFiles> logged = m_library->loggedFiles();
    EXPECT_EQ(logged->stamp, LoggedFiles::stampOf(log));
    EXPECT_TRUE(logged->mayHold(QStringLiteral("v80"), QStringLiteral("file v80.mp4")));
    EXPECT_TRUE(logged->mayHold(QStringLiteral("v81"), QStringLiteral("file v81.mp4")));
}

// A row cut short at the end of the log is shown as a whole read shows it, and once it is
// completed it is read again, never shown twice.
TEST_F(LibraryTest, ARowCutShortAtTheEndIsReadAgainOnceItIsWhole)
{
    QByteArray contents =
        "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
    for (int n = 0; n < 3; ++n)
        contents += logLine(n);
    const QString log = writeFile(m_library->logPath(), contents);
    waitReady();
    ASSERT_EQ(m_library->entries().size(), 3);

    const QByteArray next = logLine(3);
    appendTo(log, next.left(next.size() - 4));
    quint64 version = m_library->entriesVersion();
    m_library->reloadEntries();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_library->entriesVersion() > version; }, kEventLimitMs));
    EXPECT_FALSE(m_library->loggedFiles()->stamp.has_value());

    appendTo(log, next.right(4) + logLine(4));
    version = m_library->entriesVersion();
    m_library->reloadEntries();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_library->entriesVersion() > version; }, kEventLimitMs));
    QStringList ids;
    for (const HistoryEntry &entry : m_library->entries())
        ids.append(entry.videoId);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("v4"), QStringLiteral("v3"), QStringLiteral("v2"), QStringLiteral("v1"), QStringLiteral("v0")}));
    EXPECT_EQ(m_library->entries().at(1).filename, QStringLiteral("file v3.mp4"));
}

namespace {

std::atomic<bool> g_newestHandedOver{false};
std::atomic<int> g_readsBeforeNewest{0};

void countReadAfterNewest()
{
    countRead();
    if (!g_newestHandedOver)
        ++g_readsBeforeNewest;
}

// A log whose rows' file names are long enough for a read ahead to show them.
QByteArray longNamedLogOf(int rows)
{
    QByteArray contents =
        "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
    for (int n = 0; n < rows; ++n)
        contents += logLine(n, "a file of a long log number " + QByteArray::number(n) + ".mp4");
    return contents;
}

} // namespace

// A long log's newest rows are read with the machine to themselves: its whole read starts only once
// they are handed over, and whatever happens before that (a read asked again, a row appended, a log
// too short to give any rows) still ends in one whole read of the log as it stands.
TEST_F(LibraryTest, ALongLogsWholeReadStartsOnceItsNewestRowsAreHandedOver)
{
    constexpr int rows = 60;
    struct Case
    {
        const char *name;
        QByteArray log;
        std::function<void(Library &)> beforeTheNewestRows;
        qsizetype entries;
        QString newestTitle;
        bool newestShown;
    };
    const Case cases[] = {
        {"nothing", longNamedLogOf(rows), [](Library &) {}, rows, QStringLiteral("title v59"), true},
        {"a read asked again", longNamedLogOf(rows), [](Library &library) { library.reloadEntries(); }, rows,
         QStringLiteral("title v59"), true},
        {"a row appended", longNamedLogOf(rows),
         [](Library &library) {
             logRow(library, QStringLiteral("https://v.example/own"), QStringLiteral("own1"), QStringLiteral("own row"));
         },
         rows + 1, QStringLiteral("own row"), true},
        {"a header alone", logOf(0), [](Library &) {}, 0, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(m_library->logPath(), c.log);
        HistoryEntries::setNewestFirstForTesting(1, c.log.size() / 4 + 1);
        HistoryEntries::setReadObserverForTesting(&countReadAfterNewest);
        const auto restore = qScopeGuard([] {
            HistoryEntries::setReadObserverForTesting(&countRead);
            HistoryEntries::setNewestFirstForTesting(0, 0);
        });
        g_reads = 0;
        g_readsBeforeNewest = 0;
        g_newestHandedOver = false;
        m_library = std::make_unique<Library>(settings());
        QObject::connect(m_library.get(), &Library::newestEntriesRead, [] { g_newestHandedOver = true; });
        QSignalSpy newest(m_library.get(), &Library::newestEntriesRead);
        QFuture<void> ready = m_library->whenEntriesReady();
        // In the same turn: the newest rows cannot have been handed over yet.
        c.beforeTheNewestRows(*m_library);
        ASSERT_TRUE(waitFor([&] { return ready.isFinished() && m_library->entriesSettledForTesting(); }));
        EXPECT_GE(g_reads.load(), 1);
        // Without rows to hand over, the whole read follows the read ahead at once.
        EXPECT_EQ(g_readsBeforeNewest.load(), c.newestShown ? 0 : g_reads.load());
        EXPECT_EQ(newest.isEmpty(), !c.newestShown);
        ASSERT_EQ(m_library->entries().size(), c.entries);
        EXPECT_TRUE(m_library->newestEntries().isEmpty());
        if (c.entries > 0) {
            EXPECT_EQ(m_library->entries().constFirst().title, c.newestTitle);
            EXPECT_EQ(m_library->entryForVideoId(QStringLiteral("v0"))->title, QStringLiteral("title v0"));
        }
    }
}

// Asked again before the newest rows were handed over, the read of the log before is dropped whole:
// it neither hands over its rows nor starts a whole read of its own.
TEST_F(LibraryTest, AReadAskedAgainBeforeTheNewestRowsDropsTheEarlierOne)
{
    writeFile(m_library->logPath(), longNamedLogOf(40));
    HistoryEntries::setNewestFirstForTesting(1, 200);
    const auto restore = qScopeGuard([] { HistoryEntries::setNewestFirstForTesting(0, 0); });
    m_library = std::make_unique<Library>(settings());
    QSignalSpy newest(m_library.get(), &Library::newestEntriesRead);
    m_library->whenEntriesReady();
    m_library->reloadEntries();
    waitReady();
    EXPECT_EQ(newest.count(), 1);
    EXPECT_EQ(g_reads.load(), 1);
    EXPECT_EQ(m_library->entries().size(), 40);
}

// A library that goes while its newest rows are being read: what the read gives is dropped, and no
// whole read starts for it.
TEST_F(LibraryTest, ALibraryGoneWhileItsNewestRowsAreReadStartsNoWholeRead)
{
    writeFile(m_library->logPath(), longNamedLogOf(40));
    HistoryEntries::setNewestFirstForTesting(1, 200);
    const auto restore = qScopeGuard([] { HistoryEntries::setNewestFirstForTesting(0, 0); });
    m_library = std::make_unique<Library>(settings());
    m_library->whenEntriesReady();
    m_library.reset();
    // The newest read ends on its worker and its hand-over reaches this thread's loop.
    WorkPool::waitForDone();
    QCoreApplication::sendPostedEvents();
    WorkPool::waitForDone();
    EXPECT_EQ(g_reads.load(), 0);
}

// A long log's look-ups sort their addresses and ids side by side: each still answers with the
// newest row that holds it.
TEST_F(LibraryTest, ALongLogsLookUpsAnswerWithTheNewestRow)
{
    constexpr int rows = 70000;
    QByteArray contents = logOf(rows);
    contents += rowLine("v10", "w1", "again v10") + rowLine("w2", "v20", "again v20") + rowLine("v10", "w3", "third v10");
    ASSERT_TRUE(readLog(contents, rows + 3));
    const auto title = [](const std::optional<HistoryEntry> &entry) { return entry ? entry->title : QStringLiteral("(none)"); };
    EXPECT_EQ(title(m_library->entryForURL(QStringLiteral("https://v.example/v10"))), QStringLiteral("third v10"));
    EXPECT_EQ(title(m_library->entryForURL(QStringLiteral("https://v.example/v20"))), QStringLiteral("title v20"));
    EXPECT_EQ(title(m_library->entryForVideoId(QStringLiteral("v20"))), QStringLiteral("again v20"));
    EXPECT_EQ(title(m_library->entryForVideoId(QStringLiteral("v10"))), QStringLiteral("title v10"));
    EXPECT_EQ(title(m_library->entryForVideoId(QStringLiteral("w3"))), QStringLiteral("third v10"));
    EXPECT_EQ(title(m_library->entryForURL(QStringLiteral("https://v.example/v69999"))), QStringLiteral("title v69999"));
    EXPECT_EQ(title(m_library->entryForVideoId(QStringLiteral("v0"))), QStringLiteral("title v0"));
    EXPECT_EQ(title(m_library->entryForVideoId(QStringLiteral("v70000"))), QStringLiteral("(none)"));
    EXPECT_TRUE(m_library->loggedFileNames().contains(QStringLiteral("file v69999.mp4")));
}
