/*
 * Boils the queue down to one shared atomic flag. The four queue signals connected here lead to
 * recompute(), which works the flag out afresh from the whole queue rather than counting starts
 * and ends. Readers load the flag and never touch the queue.
 */
#include "app/DownloadActivity.h"

#include "core/download/QueueListSource.h"
#include "core/download/QueueManager.h"

#include <algorithm>

DownloadActivity::DownloadActivity(const QueueListSource &queue, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_running(std::make_shared<std::atomic<bool>>(false))
{
    const auto follow = [this] { recompute(); };
    connect(&queue, &QueueListSource::itemsInserted, this, follow);
    connect(&queue, &QueueListSource::itemsRemoved, this, follow);
    connect(&queue, &QueueListSource::itemChanged, this, follow);
    connect(&queue, &QueueListSource::currentItemChanged, this, follow);
    // A queue that goes away runs nothing any more.
    connect(&queue, &QObject::destroyed, this, [running = m_running] { running->store(false); });
    // Whatever already runs when this object is made counts too.
    recompute();
}

std::function<bool()> DownloadActivity::probe() const
{
    // A probe holds the flag weakly: once this object has released it, lock() gives null and the
    // answer is false.
    return [running = std::weak_ptr<std::atomic<bool>>(m_running)] {
        const auto alive = running.lock();
        return alive && alive->load();
    };
}

void DownloadActivity::recompute()
{
    const QList<QueueItem> &items = m_queue.items();
    // The current item counts whatever its state says; an empty queue without one gives false.
    const bool running = m_queue.currentItemId().has_value()
        || std::any_of(items.cbegin(), items.cend(),
                       [](const QueueItem &item) { return QueueManager::isRunning(item.state); });
    m_running->store(running);
}
