/*
 * Checks how a download queue starts, ends, cancels, retries, clears and recovers its items, with
 * a fake pipeline in place of real downloads. Enqueuing makes an item current at once when nothing
 * runs, but its pipeline starts later, from the event loop, so the tests wait on the fake's list
 * of starts before they act. Ending an item goes through the fake too: it updates the item, then
 * finishes the future that the queue holds. The fixture's queue, list model and fake are rebuilt
 * for each test, while the last test builds its own queues because it needs them to end midway.
 */
#include "KilledChild.h"
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/download/QueueListModel.h"
#include "core/download/InFlightDownloads.h"
#include "core/download/QueueManager.h"
#include "core/records/Library.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHash>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the pipeline: records which items it was started for and lets the test end each
// one, the way a download would, after changing the item.
class FakePipeline
{
public:
    // The installed handler captures this object, so it must stay in place for as long as the
    // queue may start items.
    explicit FakePipeline(QueueManager &queue)
    {
        queue.setPipelineForTesting([this](const QUuid &id, const QueueManager::ItemUpdater &update) {
            started.append(id);
            // The updater takes the item's id, so the latest one serves all items, including one
            // whose pipeline began earlier.
            m_update = update;
            update(id, [](QueueItem &item) {
                item.state = DownloadState::downloading();
                item.statusMessage = QStringLiteral("Downloading...");
            });
            // QPromise can be moved but not copied, so a shared pointer lets the hash hold it
            // while the queue keeps the matching future. The future stays unfinished until
            // finish() is called, which is what keeps the item running.
            auto promise = std::make_shared<QPromise<void>>();
            promise->start();
            m_running.insert(id, promise);
            return promise->future();
        });
    }

    // Ends the item's pipeline, completing the item unless the queue moved on.
    void finish(const QUuid &id, DownloadState state = DownloadState::complete())
    {
        // The state is set before the promise finishes, so the queue finds the final state when it
        // learns of the end. An item already in error keeps it: after a cancel, finish(a) leaves
        // "Cancelled" rather than turning the row complete.
        m_update(id, [state](QueueItem &item) {
            if (!item.state.isError())
                item.state = state;
        });
        // The id must belong to a started pipeline not yet finished. Taking the entry out means a
        // second call for the same start would find a null pointer.
        m_running.take(id)->finish();
    }

    // Grows by one for each start and is not trimmed, so a retried item appears twice.
    QList<QUuid> started;

private:
    QueueManager::ItemUpdater m_update;
    // Can hold more than one entry at a time: a cancelled item's promise stays here beside that of
    // the item started after it.
    QHash<QUuid, std::shared_ptr<QPromise<void>>> m_running;
};

// Leaves the state at its default, which the queue treats as idle and therefore ready to start.
QueueItem queued(const QString &url)
{
    QueueItem item;
    item.url = url;
    item.statusMessage = QStringLiteral("Queued");
    return item;
}

} // namespace

class QueueManagerTest : public ::testing::Test
{
protected:
    // With Fatal reporting, a model signal or index that breaks the item model rules aborts the
    // run at that point instead of only logging.
    void SetUp() override
    {
        m_tester = std::make_unique<QAbstractItemModelTester>(
            &m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Adds items without starting them: a running item keeps the queue busy.
    QUuid add(const QString &url)
    {
        const QueueItem item = queued(url);
        // The id is read from the local item, so the tests rely on the queue keeping it. No events
        // are processed here, which lets a test act between an item becoming current and its
        // pipeline starting.
        m_queue.enqueue(item);
        return item.id;
    }

    // The count covers all starts since the test began, not the items now running: after a, b and
    // a retry of a, it is 3.
    bool waitStarted(int count)
    {
        return waitFor([&] { return m_pipeline.started.size() >= count; });
    }

    // Drains queued events, so that nothing still pending can start another item.
    static void settle() { deliverPending(); }

    QList<QString> urls() const
    {
        QList<QString> result;
        for (const QueueItem &item : m_queue.items())
            result.append(item.url);
        return result;
    }

    // Dereferences the lookup directly, so the id must still be in the queue.
    DownloadState::Kind kindOf(const QUuid &id) const { return m_queue.item(id)->state.kind(); }

    // Order matters: each member is built from ones above it, and destruction runs in reverse, so
    // the tester goes before the model and the model before the queue.
    Defaults m_settings;
    Library m_library{m_settings};
    QueueManager m_queue{m_library};
    QueueListModel m_model{&m_queue};
    FakePipeline m_pipeline{m_queue};
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(QueueManagerTest, RunsOneItemAtATimeInListOrder)
{
    const QUuid a = add(QStringLiteral("https://example.com/a"));
    const QUuid b = add(QStringLiteral("https://example.com/b"));
    EXPECT_EQ(m_queue.currentItemId(), a);
    ASSERT_TRUE(waitStarted(1));
    // Gives a wrongly started second item the chance to show up before the list is checked.
    settle();
    EXPECT_EQ(m_pipeline.started, QList<QUuid>({a}));
    EXPECT_EQ(kindOf(b), DownloadState::Kind::Idle);

    m_pipeline.finish(a);
    ASSERT_TRUE(waitStarted(2));
    EXPECT_EQ(m_pipeline.started, QList<QUuid>({a, b}));
    EXPECT_EQ(m_queue.currentItemId(), b);

    // The last item ends: the queue is idle and finds nothing to start.
    m_pipeline.finish(b);
    // Finishing the promise does not clear the current item by itself; the queue reacts once
    // events are processed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_queue.currentItemId(); }, kEventLimitMs));
    settle();
    EXPECT_EQ(m_pipeline.started.size(), 2);
    EXPECT_EQ(m_model.rowCount(), 2);
    EXPECT_EQ(m_model.data(m_model.index(0), QueueListModel::StateRole).toInt(),
              int(DownloadState::Kind::Complete));
}

// A failed row stays at the head of the list, so the queue has to look past it, and a failure must
// not stop later items from running.
TEST_F(QueueManagerTest, TakesTheFirstIdleItemBehindFinishedOnes)
{
    const QUuid failed = add(QStringLiteral("https://example.com/failed"));
    ASSERT_TRUE(waitStarted(1));
    m_pipeline.finish(failed, DownloadState::error(QStringLiteral("Download failed")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_queue.currentItemId(); }, kEventLimitMs));

    const QUuid waiting = add(QStringLiteral("https://example.com/waiting"));
    ASSERT_TRUE(waitStarted(2));
    EXPECT_EQ(m_pipeline.started.last(), waiting);
}

TEST_F(QueueManagerTest, CancelMarksTheRowAndStartsTheNextAtOnce)
{
    const QUuid a = add(QStringLiteral("https://example.com/a"));
    const QUuid b = add(QStringLiteral("https://example.com/b"));
    ASSERT_TRUE(waitStarted(1));

    // The checks that follow run without processing events, so the failed state and the move to b
    // must both happen inside this call. Only b's pipeline start is left to the event loop.
    m_queue.cancelCurrent();
    EXPECT_EQ(m_queue.item(a)->state, DownloadState::error(QStringLiteral("Cancelled")));
    EXPECT_EQ(m_queue.item(a)->statusMessage, QStringLiteral("Cancelled"));
    EXPECT_EQ(m_queue.currentItemId(), b);
    ASSERT_TRUE(waitStarted(2));

    // The cancelled pipeline ends late: it leaves the new current item alone.
    m_pipeline.finish(a);
    settle();
    EXPECT_EQ(m_queue.currentItemId(), b);
    EXPECT_EQ(m_queue.item(a)->state, DownloadState::error(QStringLiteral("Cancelled")));

    // With nothing running, cancel only looks for the next item.
    m_pipeline.finish(b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_queue.currentItemId(); }, kEventLimitMs));
    // b is already complete here, and a cancel with no current item must not turn it into a
    // failure.
    m_queue.cancelCurrent();
    EXPECT_EQ(kindOf(b), DownloadState::Kind::Complete);
}

// The start is still pending when the cancel comes, so the queue must drop it when the events are
// delivered.
TEST_F(QueueManagerTest, AnItemCancelledBeforeItsPipelineBeganNeverStarts)
{
    const QUuid a = add(QStringLiteral("https://example.com/a"));
    m_queue.cancelCurrent(); // before the event loop has turned
    settle();
    EXPECT_TRUE(m_pipeline.started.isEmpty());
    EXPECT_EQ(m_queue.item(a)->statusMessage, QStringLiteral("Cancelled"));
    EXPECT_FALSE(m_queue.currentItemId());
}

TEST_F(QueueManagerTest, RetryQueuesAFailedItemAgainInItsPlace)
{
    const QUuid a = add(QStringLiteral("https://example.com/a"));
    const QUuid b = add(QStringLiteral("https://example.com/b"));
    ASSERT_TRUE(waitStarted(1));
    m_queue.cancelCurrent(); // a fails with "Cancelled", b runs
    ASSERT_TRUE(waitStarted(2));
    // Added after b, so the list reads a, b, c when a is retried. The starts then run a, b, a, c,
    // which gives the counts 3 and 4 below.
    const QUuid c = add(QStringLiteral("https://example.com/c"));

    m_queue.retry(a);
    const QueueItem *retried = m_queue.item(a);
    EXPECT_EQ(retried->state.kind(), DownloadState::Kind::Idle);
    EXPECT_EQ(retried->statusMessage, QStringLiteral("Queued (retry)"));
    // What the earlier attempt left behind is reset, while the id and URL stay, so the same row
    // can run again.
    EXPECT_EQ(retried->progress, 0);
    EXPECT_TRUE(retried->title.isEmpty());
    EXPECT_EQ(retried->url, QStringLiteral("https://example.com/a"));

    // a stands before c in the list, so it runs first.
    m_pipeline.finish(b);
    ASSERT_TRUE(waitStarted(3));
    EXPECT_EQ(m_pipeline.started.last(), a);
    m_pipeline.finish(a);
    ASSERT_TRUE(waitStarted(4));
    EXPECT_EQ(m_pipeline.started.last(), c);

    // A complete item and an unknown id are left alone.
    m_queue.retry(b);
    m_queue.retry(QUuid::createUuid());
    EXPECT_EQ(kindOf(b), DownloadState::Kind::Complete);
}

TEST_F(QueueManagerTest, RemoveAndClearFinishedSpareRunningItems)
{
    const QUuid running = add(QStringLiteral("https://example.com/running"));
    ASSERT_TRUE(waitStarted(1));
    const QUuid idle = add(QStringLiteral("https://example.com/idle"));
    const QUuid gone = add(QStringLiteral("https://example.com/gone"));

    // Three cases in a row: a running item is kept, an idle one is dropped, and an unknown id
    // changes nothing.
    m_queue.remove(running);
    m_queue.remove(gone);
    m_queue.remove(QUuid::createUuid());
    EXPECT_EQ(urls(), QList<QString>({QStringLiteral("https://example.com/running"), QStringLiteral("https://example.com/idle")}));

    // Adds a failed row so that clearFinished has something to remove between the running and idle
    // items it must keep.
    m_queue.injectDebugError(QStringLiteral("x"), QStringLiteral("HTTP Error 403"));
    const QUuid later = add(QStringLiteral("https://example.com/later"));
    m_queue.clearFinished();
    EXPECT_EQ(urls(), QList<QString>({QStringLiteral("https://example.com/running"), QStringLiteral("https://example.com/idle"),
                                      QStringLiteral("https://example.com/later")}));

    // The removed idle item is never started.
    m_pipeline.finish(running);
    ASSERT_TRUE(waitStarted(2));
    EXPECT_EQ(m_pipeline.started.last(), idle);
    // The same item that could have been removed while idle is now the running one, so the call
    // leaves it in the list.
    m_queue.remove(idle);
    EXPECT_NE(m_queue.item(idle), nullptr);
    Q_UNUSED(later);
}

TEST_F(QueueManagerTest, ClearFinishedRemovesCompleteAndFailedItems)
{
    const QUuid done = add(QStringLiteral("https://example.com/done"));
    ASSERT_TRUE(waitStarted(1));
    m_pipeline.finish(done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_queue.currentItemId(); }, kEventLimitMs));
    const QUuid cancelled = add(QStringLiteral("https://example.com/cancelled"));
    ASSERT_TRUE(waitStarted(2));
    m_queue.cancelCurrent();

    // The cancelled item counts as finished straight away, even though its fake pipeline has not
    // ended.
    m_queue.clearFinished();
    EXPECT_TRUE(m_queue.items().isEmpty());
    EXPECT_EQ(m_model.rowCount(), 0);
    Q_UNUSED(cancelled);
}

TEST_F(QueueManagerTest, DebugItemsAreFailedRowsThatNeverRun)
{
    m_queue.injectDebugError(QStringLiteral("403"), QStringLiteral("HTTP Error 403: Forbidden"));
    // Reusing the key 403 replaces the first error instead of adding a row: three injections leave
    // two rows, and the newer message wins.
    m_queue.injectDebugError(QStringLiteral("403"), QStringLiteral("HTTP Error 403: again"));
    m_queue.injectDebugError(QStringLiteral("geo"), QStringLiteral("not available in your country"));
    settle();
    EXPECT_TRUE(m_pipeline.started.isEmpty());
    ASSERT_EQ(urls(), QList<QString>({QStringLiteral("debug://403"), QStringLiteral("debug://geo")}));

    const QueueItem &item = m_queue.items().first();
    EXPECT_EQ(item.state, DownloadState::error(QStringLiteral("HTTP Error 403: again")));
    EXPECT_EQ(item.statusMessage, QStringLiteral("debug injection"));
    EXPECT_EQ(item.title, QStringLiteral("403"));
    EXPECT_EQ(item.tag, QStringLiteral("debug"));
    EXPECT_EQ(item.quality, QualityChoice::Default);
    EXPECT_FALSE(item.audioFormat || item.originalSource || item.fileURL);

    m_queue.clearDebugError(QStringLiteral("geo"));
    EXPECT_EQ(urls(), QList<QString>({QStringLiteral("debug://403")}));
    m_queue.injectDebugError(QStringLiteral("geo"), QStringLiteral("x"));
    // Contains the debug scheme text, but only at the end, so clearing debug rows must not go by a
    // mere substring match.
    const QUuid real = add(QStringLiteral("https://example.com/debug://"));
    m_queue.clearAllDebugItems();
    EXPECT_EQ(urls(), QList<QString>({QStringLiteral("https://example.com/debug://")}));
    Q_UNUSED(real);
}

TEST_F(QueueManagerTest, ModelShowsEachItemAndFollowsItsChanges)
{
    QueueItem item = queued(QStringLiteral("https://example.com/v"));
    item.quality = QualityChoice::AudioOnly;
    item.tag = QStringLiteral("intro");
    m_queue.enqueue(item);
    ASSERT_TRUE(waitStarted(1));

    // Stays usable through the cancel below, since that changes the row's data without inserting
    // or removing rows.
    const QModelIndex row = m_model.index(0);
    EXPECT_EQ(m_model.data(row, QueueListModel::IdRole).toUuid(), item.id);
    EXPECT_EQ(m_model.data(row).toString(), QStringLiteral("https://example.com/v")); // no title yet
    EXPECT_EQ(m_model.data(row, QueueListModel::QualityRole).toString(), QStringLiteral("Audio Only"));
    EXPECT_EQ(m_model.data(row, QueueListModel::TagRole).toString(), QStringLiteral("intro"));
    EXPECT_EQ(m_model.data(row, QueueListModel::StatusRole).toString(), QStringLiteral("Downloading..."));
    EXPECT_TRUE(m_model.data(row, QueueListModel::IsRunningRole).toBool());

    // Read right after the cancel with no event processing, so both signals must be emitted during
    // that call.
    int changes = 0;
    QObject::connect(&m_model, &QAbstractItemModel::dataChanged, &m_model,
                     [&](const QModelIndex &from, const QModelIndex &to) {
                         EXPECT_EQ(from.row(), 0);
                         EXPECT_EQ(to.row(), 0);
                         ++changes;
                     });
    m_queue.cancelCurrent();
    // Its failed state, then its end as the queue's running download.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(m_model.data(row, QueueListModel::IsCurrentRole).toBool());
    EXPECT_EQ(m_model.data(row, QueueListModel::ErrorRole).toString(), QStringLiteral("Cancelled"));
    EXPECT_FALSE(m_model.data(row, QueueListModel::IsRunningRole).toBool());
    EXPECT_FALSE(m_model.data(m_model.index(0), QueueListModel::FileUrlRole).toUrl().isValid());
}

// A download cut short by a kill is offered again at the next start, as a failed download with
// the reason; one that ended, was cancelled or never started is not. The record stays until the
// user acts, so a second kill before then loses nothing, and a queue that ends normally leaves none.
TEST_F(QueueManagerTest, ADownloadCutShortByAKillIsOfferedForRetryAtTheNextStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString record = dir.filePath(QStringLiteral("downloads_in_flight.json"));

    // Returning from the callback without calling reached() counts as a failed setup, which the
    // assertion after it reports.
    const bool killed = KilledChild::killAt([&](const std::function<void()> &reached) {
        // The killed run: one download ended, one was cancelled, one runs, one waits its turn.
        QueueManager queue(m_library);
        FakePipeline pipeline(queue);
        queue.keepInFlightRecord(record);
        QueueItem running = queued(QStringLiteral("https://example.com/running"));
        running.quality = QualityChoice::AudioOnly;
        running.audioFormat = AudioFormat::Best;
        running.tag = QStringLiteral("intro");
        // Sets the listed title and leaves the title itself empty; the offered item is later
        // expected to show this text as its title.
        running.listedTitle = QStringLiteral("The clip");
        QueueItem first = queued(QStringLiteral("https://example.com/ended"));
        queue.enqueue(first);
        queue.enqueue(queued(QStringLiteral("https://example.com/cancelled")));
        queue.enqueue(running);
        queue.enqueue(queued(QStringLiteral("https://example.com/waiting")));
        if (!waitFor([&] { return pipeline.started.size() == 1; }))
            return;
        pipeline.finish(first.id);
        if (!waitFor([&] { return pipeline.started.size() == 2; }))
            return;
        queue.cancelCurrent();
        // The third start is the "running" item, after the ended and the cancelled ones. At this
        // point the record should hold that one alone, as "waiting" has not started.
        if (waitFor([&] { return pipeline.started.size() == 3; }))
            reached();
    });
    ASSERT_TRUE(killed) << "the killed run did not reach its third download";

    {
        // Stands for the next start of the program. The inner scope makes this queue end before
        // the last check, which looks at what its destruction leaves on disk.
        QueueManager queue(m_library);
        FakePipeline pipeline(queue);
        queue.keepInFlightRecord(record);
        ASSERT_EQ(queue.items().size(), 1);
        // A copy, so the id and URL stay at hand while the retry changes the item in the queue.
        const QueueItem offered = queue.items().first();
        EXPECT_EQ(offered.url, QStringLiteral("https://example.com/running"));
        EXPECT_EQ(offered.quality, QualityChoice::AudioOnly);
        EXPECT_EQ(offered.audioFormat, AudioFormat::Best);
        EXPECT_EQ(offered.tag, QStringLiteral("intro"));
        EXPECT_EQ(offered.title, QStringLiteral("The clip"));
        EXPECT_TRUE(offered.state.isError());
        EXPECT_EQ(offered.statusMessage, QueueManager::endedDuringDownloadText);
        // Being offered is not being started: with events delivered, the item still waits for a
        // retry.
        settle();
        EXPECT_TRUE(pipeline.started.isEmpty());
        // What a second kill now would leave: the download is still offered.
        ASSERT_EQ(InFlightDownloads::load(record).size(), 1);
        EXPECT_EQ(InFlightDownloads::load(record).first().url, offered.url);

        queue.retry(offered.id);
        ASSERT_TRUE(waitFor([&] { return pipeline.started.size() == 1; }));
        EXPECT_EQ(pipeline.started.first(), offered.id);
        // The retried download takes over its old entry, so the record holds one and not two.
        EXPECT_EQ(InFlightDownloads::load(record).size(), 1);
        pipeline.finish(offered.id);
        ASSERT_TRUE(waitFor([&] { return !queue.currentItemId(); }));
        EXPECT_TRUE(InFlightDownloads::load(record).isEmpty());
        // Still running when the scope closes, so the record has an entry that the queue's normal
        // end must clear away.
        queue.enqueue(queued(QStringLiteral("https://example.com/at-quit")));
        ASSERT_TRUE(waitFor([&] { return pipeline.started.size() == 2; }));
        EXPECT_EQ(InFlightDownloads::load(record).size(), 1);
    }
    // A queue that ends normally (a quit) leaves no record.
    EXPECT_FALSE(QFile::exists(record));
}
