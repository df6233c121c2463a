// Whether a download runs, as the move of the library folder asks it: the queue's item from the
// moment it is picked, an image download beside the queue, and nothing once all have ended.
#include "WaitFor.h"

#include "app/DownloadActivity.h"

#include "core/base/Defaults.h"
#include "core/download/QueueListSource.h"
#include "core/download/QueueManager.h"
#include "core/records/Library.h"

#include "TempHome.h"

#include <QPromise>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A queue list whose items and current item the test sets.
class QueueStandIn final : public QueueListSource
{
public:
    const QList<QueueItem> &items() const override { return list; }
    std::optional<QUuid> currentItemId() const override { return current; }

    void set(QList<QueueItem> items, std::optional<QUuid> currentId)
    {
        list = std::move(items);
        current = currentId;
        Q_EMIT itemChanged(0);
    }

    QList<QueueItem> list;
    std::optional<QUuid> current;
};

QueueItem itemIn(const DownloadState &state)
{
    QueueItem item;
    item.url = QStringLiteral("https://example.com/v");
    item.state = state;
    return item;
}

TEST(DownloadActivityTest, CountsThePickedItemAndEveryItemAtWork)
{
    QueueStandIn queue;
    DownloadActivity activity(queue);
    const QueueItem idle = itemIn(DownloadState::idle());
    struct Case
    {
        const char *name;
        QList<QueueItem> items;
        bool current; // the first item is the queue's current one
        bool running;
    } const cases[] = {
        {"empty queue", {}, false, false},
        {"only waiting", {idle, idle}, false, false},
        {"picked, not yet begun", {idle}, true, true},
        {"fetching metadata", {itemIn(DownloadState::fetchingMetadata())}, true, true},
        {"encoding", {itemIn(DownloadState::encoding())}, true, true},
        // An image download is never the queue's current item.
        {"image beside the queue", {idle, itemIn(DownloadState::downloading())}, false, true},
        {"finished and failed", {itemIn(DownloadState::complete()), itemIn(DownloadState::error(QStringLiteral("x")))}, false, false},
    };
    for (const Case &c : cases) {
        queue.set(c.items, c.current ? std::optional<QUuid>(c.items.first().id) : std::nullopt);
        EXPECT_EQ(activity.isRunning(), c.running) << c.name;
        // The move asks on its worker thread.
        EXPECT_EQ(QtConcurrent::run(activity.probe()).result(), c.running) << c.name;
    }
}

TEST(DownloadActivityTest, FollowsTheRealQueueAndAnswersFalseOnceGone)
{
    TempHome home;
    Defaults settings(home.settingsFile());
    Library library{settings};
    QueueManager queue(library);
    // Each download runs until the test ends it; it ends complete.
    QList<std::function<void()>> pipelines;
    queue.setPipelineForTesting([&pipelines](const QUuid &id, const QueueManager::ItemUpdater &update) {
        update(id, [](QueueItem &item) { item.state = DownloadState::downloading(); });
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        pipelines.append([promise, id, update] {
            update(id, [](QueueItem &item) { item.state = DownloadState::complete(); });
            promise->finish();
        });
        return promise->future();
    });
    auto activity = std::make_unique<DownloadActivity>(queue);
    const std::function<bool()> probe = activity->probe();
    EXPECT_FALSE(probe());

    const auto enqueue = [&queue] {
        QueueItem item;
        item.url = QStringLiteral("https://example.com/v");
        item.statusMessage = QStringLiteral("Queued");
        queue.enqueue(item);
    };
    enqueue();
    EXPECT_TRUE(probe()); // picked at once, before its pipeline begins

    ASSERT_TRUE(QTest::qWaitFor([&] { return pipelines.size() == 1; }, kEventLimitMs));
    pipelines.first()();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !probe(); }, kEventLimitMs));

    enqueue();
    EXPECT_TRUE(probe());
    activity.reset();
    EXPECT_FALSE(probe());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pipelines.size() == 2; }, kEventLimitMs));
    pipelines.last()();
}

} // namespace
