/*
 * Adapts the download queue to the interface that the window works with. Calls go down: each
 * override hands its arguments to the QueueManager and returns its answer, so no second list is
 * kept here. Signals come up: the constructor relays them, and a list model or presenter connected
 * to this object needs no knowledge of the manager.
 */
#include "ui/main/QueueManagerBackend.h"

#include "core/download/QueueManager.h"

QueueManagerBackend::QueueManagerBackend(QueueManager *queue, QObject *parent)
    : QueueBackend(parent)
    , m_queue(queue)
{
    // The list's own signals pass through for the list model, then the whole-list one.
    connect(m_queue, &QueueListSource::itemsAboutToBeInserted, this, &QueueListSource::itemsAboutToBeInserted);
    // The about-to and done signals are relayed one for one, because a list model has to announce
    // a change both before and after it happens.
    connect(m_queue, &QueueListSource::itemsInserted, this, &QueueListSource::itemsInserted);
    connect(m_queue, &QueueListSource::itemsAboutToBeRemoved, this, &QueueListSource::itemsAboutToBeRemoved);
    connect(m_queue, &QueueListSource::itemsRemoved, this, &QueueListSource::itemsRemoved);
    connect(m_queue, &QueueListSource::itemChanged, this, &QueueListSource::itemChanged);
    connect(m_queue, &QueueListSource::currentItemChanged, this, &QueueListSource::currentItemChanged);
    // Qt calls directly connected slots in the order of connection, so these come after the relays
    // above: the list model has its rows up to date before itemsChanged makes others read the
    // whole list. Moving them up would reverse that.
    connect(m_queue, &QueueManager::itemsInserted, this, &QueueBackend::itemsChanged);
    connect(m_queue, &QueueManager::itemsRemoved, this, &QueueBackend::itemsChanged);
    connect(m_queue, &QueueManager::itemChanged, this, &QueueBackend::itemsChanged);
    // Which row may cancel changes with the running download.
    connect(m_queue, &QueueManager::currentItemChanged, this, &QueueBackend::itemsChanged);
    connect(m_queue, &QueueManager::integrityFailedChanged, this, &QueueBackend::integrityFailedChanged);
    connect(m_queue, &QueueManager::mostRecentFileChanged, this, &QueueBackend::mostRecentFileChanged);
}

std::optional<QString> QueueManagerBackend::mostRecentFile() const
{
    const std::optional<QUrl> file = m_queue->mostRecentFile();
    if (!file)
        return std::nullopt;
    // The manager gives a file URL, while this interface gives a plain local path; no file stays
    // no value rather than becoming an empty path.
    return file->toLocalFile();
}

QString QueueManagerBackend::mostRecentFilename() const
{
    return m_queue->mostRecentFilename();
}

QString QueueManagerBackend::mostRecentVideoId() const
{
    return m_queue->mostRecentVideoId();
}

const QList<QueueItem> &QueueManagerBackend::items() const
{
    return m_queue->items();
}

void QueueManagerBackend::enqueue(const QueueItem &item)
{
    m_queue->enqueue(item);
}

void QueueManagerBackend::remove(const QUuid &id)
{
    m_queue->remove(id);
}

void QueueManagerBackend::retry(const QUuid &id)
{
    m_queue->retry(id);
}

void QueueManagerBackend::cancelCurrent()
{
    m_queue->cancelCurrent();
}

std::optional<QUuid> QueueManagerBackend::currentItemId() const
{
    return m_queue->currentItemId();
}

void QueueManagerBackend::clearFinished()
{
    m_queue->clearFinished();
}

bool QueueManagerBackend::isImageURL(const QString &url) const
{
    // A static member, called without the queue object; checkPlaylist is reached the same way.
    return QueueManager::isImageURL(url);
}

void QueueManagerBackend::downloadImage(const QString &url, const QString &tag)
{
    m_queue->downloadImage(url, tag);
}

QFuture<std::optional<QList<PlaylistItem>>> QueueManagerBackend::checkPlaylist(const QString &url)
{
    return QueueManager::checkPlaylist(url);
}

void QueueManagerBackend::injectDebugError(const QString &label, const QString &rawError)
{
    m_queue->injectDebugError(label, rawError);
}

void QueueManagerBackend::clearDebugError(const QString &label)
{
    m_queue->clearDebugError(label);
}

void QueueManagerBackend::clearAllDebugItems()
{
    m_queue->clearAllDebugItems();
}

bool QueueManagerBackend::integrityFailed() const
{
    return m_queue->integrityFailed();
}

void QueueManagerBackend::setIntegrityFailed(bool failed)
{
    m_queue->setIntegrityFailed(failed);
}
