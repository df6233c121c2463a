/*
 * Answers questions about the download queue, passes row actions on to it, and keeps the picked
 * row and the preview in step with it. The getters read the queue's items afresh at each call.
 * onQueueChanged() compares them with what earlier events left in m_wasEmpty and m_selectedItemId,
 * and drops a pick made by selectQueueItem() once its id is gone.
 */
#include "MainWindowModel.h"

#include "download/QueueListModel.h"
#include "preview/PreviewModel.h"
#include "QueueDisplay.h"
#include "QueueDisplayModel.h"

#include <algorithm>

QList<QueueItem> MainWindowModel::items() const
{
    return m_queue->items();
}

QList<QueueItem> MainWindowModel::sortedItems() const
{
    return QueueDisplay::sortedItems(m_queue->items());
}

QAbstractItemModel *MainWindowModel::queueRows()
{
    // Built at the first call and kept, so that later callers share one model and its connections.
    if (!m_queueRows)
        m_queueRows = new QueueDisplayModel(new QueueListModel(m_queue, this), this);
    return m_queueRows;
}

bool MainWindowModel::isErrorState() const
{
    return QueueDisplay::isErrorState(m_queue->items());
}

void MainWindowModel::onQueueChanged()
{
    const QList<QueueItem> items = m_queue->items();
    const bool empty = items.isEmpty();
    // Only the step from filled to empty drops the note; a queue that was already empty leaves it
    // alone.
    if (empty && !m_wasEmpty)
        m_redownloadSkipNote.reset();
    m_wasEmpty = empty;
    followErrorState();
    Q_EMIT queueChanged();
    // A picked row that left the queue hands the preview back to the newest file, its media
    // included: the name, the reveal target and the source-details key already follow it.
    if (!m_selectedItemId.isNull()
        && std::none_of(items.cbegin(), items.cend(), [this](const QueueItem &item) { return item.id == m_selectedItemId; })) {
        // Cleared before the signal, so that a slot asking for the selection no longer finds the
        // lost id.
        m_selectedItemId = QUuid();
        Q_EMIT selectionChanged();
        if (const std::optional<QString> newest = m_queue->mostRecentFile())
            m_preview->showPickedFile(*newest);
        else
            m_preview->showNewFile(std::nullopt);
    }
    Q_EMIT previewChanged();
}

void MainWindowModel::selectQueueItem(const QueueItem &item)
{
    // Picking the picked row again starts its preview over (the poster comes back).
    if (item.state.kind() != DownloadState::Kind::Complete || !item.fileURL)
        return;
    m_selectedItemId = item.id;
    Q_EMIT selectionChanged();
    m_preview->showPickedFile(item.fileURL->toLocalFile());
    Q_EMIT previewChanged();
}

void MainWindowModel::removeItem(const QUuid &id)
{
    m_queue->remove(id);
}

void MainWindowModel::retryItem(const QUuid &id)
{
    m_queue->retry(id);
}

bool MainWindowModel::canCancel(const QUuid &id) const
{
    // The null test comes first: a null id would otherwise match a queue whose current id is null
    // too.
    return !id.isNull() && m_queue->currentItemId() == id;
}

void MainWindowModel::cancelItem(const QUuid &id)
{
    // cancelCurrent() takes no id, so without this check a request for a waiting or finished row
    // would stop whichever download is running.
    if (canCancel(id))
        m_queue->cancelCurrent();
}

void MainWindowModel::clearFinished()
{
    m_queue->clearFinished();
}

void MainWindowModel::openHelpAt(const QString &faqAnchor)
{
    Q_EMIT helpWindowRequested(faqAnchor);
}
