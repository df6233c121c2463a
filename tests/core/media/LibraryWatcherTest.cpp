/*
 * Runs the library watcher against real files in a temporary home and checks when a scan publishes
 * and which files it then lists as unlogged. The fixture builds the library first, then the
 * watcher on it, then a signal spy for each of the watcher's two signals. Tests change files, the
 * log or the library folder, then wait in the event loop until a publish count or a list of paths
 * is reached. Where no scan may come, they check that the publish count stays the same for a fixed
 * time.
 */
#include "../download/QStringPrinter.h"
#include "core/base/Defaults.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"

#include "TempHome.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Long enough for an event to arrive and a scan to finish, were one to come.
constexpr int kQuietMs = 1000;

class LibraryWatcherTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // No media processor: files nothing accounts for are judged without one.
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        m_library = std::make_unique<Library>(settings());
        m_watcher = std::make_unique<LibraryWatcher>(*m_library);
        // The spies are attached before any start, so their counts begin at zero and cover the
        // whole test.
        m_published = std::make_unique<QSignalSpy>(m_watcher.get(), &LibraryWatcher::integritySummaryChanged);
        m_listed = std::make_unique<QSignalSpy>(m_watcher.get(), &LibraryWatcher::unloggedFilesChanged);
    }

    void TearDown() override
    {
        // Teardown goes backwards through the set-up: the spies before the watcher they listen to,
        // and the watcher before the library it was built on.
        m_published.reset();
        m_listed.reset();
        m_watcher.reset();
        m_library.reset();
        // The system root is set through a static call and outlives the fixture, so it is set
        // again here to keep this test's path from carrying over into later tests.
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    // Read from the library at each call, so after setFolder both this and path() point into the
    // new folder. A test that still needs the old folder has to keep its own copy.
    QString folder() const { return m_library->folder(); }
    QString path(const QString &name) const { return folder() + u'/' + name; }

    // Makes missing parent folders too, so the first call can create the library folder itself. An
    // existing file is truncated. The file is closed when the function returns, so its contents
    // are on disk before the caller goes on.
    QString put(const QString &name, const QByteArray &contents = "x") const
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path(name);
    }

    // The count is the total since SetUp, not the number still to come. To wait for one more
    // publish, pass an earlier count plus one.
    bool waitForPublishes(qsizetype count) const
    {
        return QTest::qWaitFor([&] { return m_published->count() >= count; }, kEventLimitMs);
    }

    // The listing's order is the folder's own, so the names are compared as a set.
    bool waitForUnlogged(const QStringList &names) const
    {
        QStringList paths;
        for (const QString &name : names)
            paths.append(path(name));
        paths.sort();
        // The condition can hold at once, so a match proves a new scan only if the list was
        // different before. An empty set of names waits for an empty list.
        return QTest::qWaitFor(
            [&] {
                QStringList unlogged = m_watcher->unloggedFiles();
                unlogged.sort();
                return unlogged == paths;
            },
            kEventLimitMs);
    }

    // No publish arrives within a bounded wait.
    bool staysQuiet() const
    {
        const qsizetype before = m_published->count();
        // qWait keeps the event loop running, so a publish already on its way is delivered and
        // counted here. Callers first wait for the publishes they expect, or those would break the
        // quiet.
        QTest::qWait(kQuietMs);
        return m_published->count() == before;
    }

    std::unique_ptr<LibraryWatcher> m_watcher;
    std::unique_ptr<QSignalSpy> m_published;
    std::unique_ptr<QSignalSpy> m_listed;
};

} // namespace

TEST_F(LibraryWatcherTest, StartingTwiceOnTheSameFolderScansOnce)
{
    put(QStringLiteral("clip.mp4"));
    m_watcher->start();
    ASSERT_TRUE(waitForPublishes(1));
    EXPECT_TRUE(m_watcher->isWatching());
    EXPECT_EQ(m_watcher->unloggedFiles(), QStringList{path(QStringLiteral("clip.mp4"))});
    // Every publish gives both signals, the list first.
    EXPECT_EQ(m_listed->count(), 1);
    m_watcher->start();
    EXPECT_TRUE(staysQuiet());
}

TEST_F(LibraryWatcherTest, AddingRenamingOrRemovingATopLevelFileGivesAScan)
{
    // The folder has to exist before the start, because a start on a missing folder sets no watch.
    QDir().mkpath(folder());
    m_watcher->start();
    ASSERT_TRUE(waitForPublishes(1));
    // The expected list changes at each step, from empty to new.mp4, to renamed.mp4 and back to
    // empty, so no step can pass on the result of the one before.
    put(QStringLiteral("new.mp4"));
    EXPECT_TRUE(waitForUnlogged({QStringLiteral("new.mp4")}));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("new.mp4")), path(QStringLiteral("renamed.mp4"))));
    EXPECT_TRUE(waitForUnlogged({QStringLiteral("renamed.mp4")}));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("renamed.mp4"))));
    EXPECT_TRUE(waitForUnlogged({}));
}

TEST_F(LibraryWatcherTest, WritingIntoAFileOrIntoTheDataFolderGivesNoScan)
{
    const QString clip = put(QStringLiteral("clip.mp4"));
    // Made before the start, since a folder appearing later would itself be a change in the
    // library folder.
    QDir().mkpath(m_library->dataFolder());
    m_watcher->start();
    ASSERT_TRUE(waitForPublishes(1));
    // Lets everything the start sets off settle, so that a later publish could only come from the
    // writes below.
    ASSERT_TRUE(staysQuiet());
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("more");
    file.close();
    put(QStringLiteral("_library/notes.txt"));
    put(QStringLiteral("_library/inner.mp4"));
    EXPECT_TRUE(staysQuiet());
}

TEST_F(LibraryWatcherTest, ARowAppendedThroughTheLibraryGivesAScan)
{
    put(QStringLiteral("logged.mp4"));
    QDir().mkpath(m_library->dataFolder());
    m_watcher->start();
    // The file must be listed as unlogged first; otherwise the empty list awaited after the append
    // could be the one from before the first scan.
    ASSERT_TRUE(waitForUnlogged({QStringLiteral("logged.mp4")}));
    ASSERT_EQ(library().log().log(
        {.handle = QStringLiteral("handle"),
         .displayName = QStringLiteral("Name"),
         .title = QStringLiteral("Title"),
         .url = QStringLiteral("https://a.example/1"),
         .uploadDate = QStringLiteral("20240101"),
         .videoId = QStringLiteral("Id0000001"),
         .filename = QStringLiteral("logged.mp4")}),
              CSVLogger::LogOutcome::Appended);
    EXPECT_TRUE(waitForUnlogged({}));
    EXPECT_EQ(m_watcher->integritySummary().csvMissingFiles, 0);
}

// The history opening over a long log waits for the library's first read of its entries: a scan
// asked for meanwhile (the watch starting, a file added) waits for the read, then runs.
TEST_F(LibraryWatcherTest, ScansAskedForDuringTheLibrarysFirstReadRunAfterIt)
{
    // Static because the observer captures nothing. The read blocks in it on another thread, while
    // the test's thread goes on running its event loop.
    static QSemaphore reading;
    static QSemaphore readMayGoOn;
    put(QStringLiteral("clip.mp4"));
    HistoryEntries::setReadObserverForTesting([] {
        reading.release();
        readMayGoOn.acquire();
    });
    m_library->whenEntriesReady();
    ASSERT_TRUE(QTest::qWaitFor([] { return reading.available() > 0; }, kEventLimitMs));
    m_watcher->start();
    // The watch is set while the read is still held; only the scans wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_watcher->isWatching(); }, kEventLimitMs));
    put(QStringLiteral("added.mp4"));
    m_watcher->scan();
    EXPECT_TRUE(staysQuiet());
    EXPECT_FALSE(m_library->entriesReady());

    // Removed before the read goes on: readMayGoOn is released once only, so another observed read
    // would block for good.
    HistoryEntries::setReadObserverForTesting(nullptr);
    readMayGoOn.release();
    ASSERT_TRUE(waitForPublishes(1));
    EXPECT_TRUE(m_library->entriesReady());
    EXPECT_TRUE(waitForUnlogged({QStringLiteral("clip.mp4"), QStringLiteral("added.mp4")}));
    // The semaphore outlives the test, so it is drained for a repeated run in the same process.
    reading.acquire(reading.available());
}

TEST_F(LibraryWatcherTest, NothingIsPublishedBeforeTheFirstStartOrAfterStop)
{
    put(QStringLiteral("clip.mp4"));
    m_watcher->scan();
    EXPECT_TRUE(staysQuiet());
    m_watcher->start();
    ASSERT_TRUE(waitForPublishes(1));
    const LibraryIntegritySummary published = m_watcher->integritySummary();

    m_watcher->stop();
    EXPECT_TRUE(m_watcher->watchedDir().isEmpty());
    EXPECT_FALSE(m_watcher->isWatching());
    put(QStringLiteral("other.mp4"));
    m_watcher->scan();
    EXPECT_TRUE(staysQuiet());
    // Stopping keeps the last published results: clip.mp4 is still listed, and other.mp4, added
    // after the stop, is not.
    EXPECT_EQ(m_watcher->unloggedFiles(), QStringList{path(QStringLiteral("clip.mp4"))});
    EXPECT_EQ(m_watcher->integritySummary(), published);
}

TEST_F(LibraryWatcherTest, AStopRightAfterStartLeavesNoWatchBehind)
{
    // The watch is set on the watcher's own thread: a stop that comes first must still end it.
    const QString first = folder();
    QDir().mkpath(first);
    m_watcher->start();
    m_watcher->stop();
    const QString other = homePath(QStringLiteral("other library"));
    QDir().mkpath(other);
    // A stopped watcher does not start again on a folder change, unlike a running one.
    m_library->setFolder(other);
    EXPECT_TRUE(staysQuiet());
    EXPECT_FALSE(m_watcher->isWatching());
    m_watcher->start();
    ASSERT_TRUE(waitForPublishes(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_watcher->isWatching(); }, kEventLimitMs));
    // An event of the first folder would give a scan of the one watched now.
    QFile(first + QStringLiteral("/late.mp4")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(staysQuiet());
}

TEST_F(LibraryWatcherTest, DismissedNamesStayCountedAndRestartForgetsThem)
{
    put(QStringLiteral("a.mp4"));
    put(QStringLiteral("b.mp4"));
    m_watcher->start();
    ASSERT_TRUE(waitForUnlogged({QStringLiteral("a.mp4"), QStringLiteral("b.mp4")}));
    const qsizetype listed = m_listed->count();
    // The results are checked without waiting: the call itself empties the list and gives one list
    // signal, with no scan needed.
    m_watcher->dismissCurrent();
    EXPECT_TRUE(m_watcher->unloggedFiles().isEmpty());
    EXPECT_EQ(m_listed->count(), listed + 1);

    // The list is already empty, so only a higher publish count shows that the new scan has run.
    // That scan still counts both files as missing from the log, while listing neither.
    const qsizetype published = m_published->count();
    m_watcher->scan();
    ASSERT_TRUE(waitForPublishes(published + 1));
    EXPECT_TRUE(m_watcher->unloggedFiles().isEmpty());
    EXPECT_EQ(m_watcher->integritySummary().csvMissingFiles, 2);

    // A dismissed file under a new name is listed again.
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("b.mp4")), path(QStringLiteral("c.mp4"))));
    EXPECT_TRUE(waitForUnlogged({QStringLiteral("c.mp4")}));

    // Until here a.mp4 was still dismissed and only c.mp4 was listed; the restart brings a.mp4
    // back.
    m_watcher->restart();
    EXPECT_TRUE(waitForUnlogged({QStringLiteral("a.mp4"), QStringLiteral("c.mp4")}));
}

TEST_F(LibraryWatcherTest, ALibraryFolderMadeAfterStartIsWatchedAfterTheNextStart)
{
    m_watcher->start();
    // The folder is taken as the watched one even though it does not exist yet, while isWatching
    // stays false and nothing is published.
    EXPECT_EQ(m_watcher->watchedDir(), folder());
    EXPECT_FALSE(m_watcher->isWatching());
    EXPECT_TRUE(staysQuiet());

    put(QStringLiteral("first.mp4"));
    m_watcher->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_watcher->isWatching(); }, kEventLimitMs));
    ASSERT_TRUE(waitForUnlogged({QStringLiteral("first.mp4")}));
    // The start's own scan would list first.mp4 even without a watch, so the removal is what shows
    // that changes are now noticed.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("first.mp4"))));
    EXPECT_TRUE(waitForUnlogged({}));
}

TEST_F(LibraryWatcherTest, ANewLibraryFolderRestartsARunningWatch)
{
    put(QStringLiteral("old.mp4"));
    m_watcher->start();
    ASSERT_TRUE(waitForUnlogged({QStringLiteral("old.mp4")}));
    m_watcher->dismissCurrent();

    const QString other = homePath(QStringLiteral("other library"));
    QDir().mkpath(other);
    // Has the same name as the dismissed file, so it would stay hidden if dismissals outlived the
    // change of folder.
    QFile(other + QStringLiteral("/old.mp4")).open(QIODevice::WriteOnly);
    m_library->setFolder(other);
    EXPECT_EQ(m_watcher->watchedDir(), other);
    // The dismissed name is forgotten with the old folder.
    EXPECT_TRUE(waitForUnlogged({QStringLiteral("old.mp4")}));
    QFile(other + QStringLiteral("/new.mp4")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(waitForUnlogged({QStringLiteral("old.mp4"), QStringLiteral("new.mp4")}));
}

TEST_F(LibraryWatcherTest, AMediaProcessorThatNeverEndsIsStoppedAndTheScanStillPublishes)
{
    const QString ffmpeg = homePath(QStringLiteral("sysroot/usr/bin/ffmpeg"));
    QDir().mkpath(QFileInfo(ffmpeg).absolutePath());
    QFile script(ffmpeg);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // With exec the shell is replaced by sleep, so stopping the process ends the sleep itself and
    // leaves no child running.
    script.write("#!/bin/sh\nexec sleep 600\n");
    script.close();
    QFile::setPermissions(ffmpeg, QFile::permissions(ffmpeg) | QFileDevice::ExeOwner);
    // The script sleeps for 600 seconds against a limit of 0.3, so it cannot end by itself before
    // the limit is reached.
    m_watcher->setDumpTimeLimit(300ms);

    put(QStringLiteral("hung.mkv"));
    m_watcher->start();
    EXPECT_TRUE(waitForUnlogged({QStringLiteral("hung.mkv")}));
}
