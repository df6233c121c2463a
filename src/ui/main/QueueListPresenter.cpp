/*
 * Links the download queue to the list view and the preview. Row actions go to the queue, whose
 * signals come back through onQueueChanged and handleNewFile; these update the picked id and the
 * skip note, steer the player and announce the change. The picked id is the one piece of selection
 * state: while it is null the preview follows the newest file, and the preview getters work out
 * their answer from it on each call.
 */
#include "ui/main/QueueListPresenter.h"

#include "core/download/QueueListModel.h"
#include "ui/main/preview/PreviewPresenter.h"
#include "ui/main/QueueDisplay.h"
#include "ui/main/QueueDisplayModel.h"
#include "ui/main/rules/PreviewTarget.h"

#include <QUrl>

#include <algorithm>

namespace {

PreviewTarget::RecentFile recentFileOf(const QueueBackend &queue)
{
    const std::optional<QString> file = queue.mostRecentFile();
    return {file ? std::optional<QUrl>(QUrl::fromLocalFile(*file)) : std::nullopt, queue.mostRecentFilename(),
            queue.mostRecentVideoId()};
}

} // namespace

// m_wasEmpty starts from the queue's real state, so the first change is compared with what was
// there before it.
QueueListPresenter::QueueListPresenter(QueueBackend *queue, PreviewPresenter *preview, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_preview(preview)
    , m_wasEmpty(queue->items().isEmpty())
{
    connect(m_queue, &QueueBackend::mostRecentFileChanged, this, &QueueListPresenter::handleNewFile);
    connect(m_queue, &QueueBackend::itemsChanged, this, &QueueListPresenter::onQueueChanged);
}

QList<QueueItem> QueueListPresenter::items() const
{
    return m_queue->items();
}

QList<QueueItem> QueueListPresenter::sortedItems() const
{
    return QueueDisplay::sortedItems(m_queue->items());
}

QAbstractItemModel *QueueListPresenter::queueRows()
{
    // Both models are children of this object and are built once, so later calls return the same
    // pointer and every view follows one order.
    if (!m_queueRows)
        m_queueRows = new QueueDisplayModel(new QueueListModel(m_queue, this), this);
    return m_queueRows;
}

bool QueueListPresenter::isErrorState() const
{
    return QueueDisplay::isErrorState(m_queue->items());
}

void QueueListPresenter::setRedownloadSkipNote(const QString &note)
{
    m_redownloadSkipNote = note;
    // The list itself is unchanged, but the view rereads the note on this signal.
    Q_EMIT queueChanged();
}

void QueueListPresenter::onQueueChanged()
{
    const QList<QueueItem> items = m_queue->items();
    const bool empty = items.isEmpty();
    // Only the step from filled to empty drops the note: one set while the queue is still empty
    // survives until items have come and gone. It is dropped before queueChanged, so listeners no
    // longer read it.
    if (empty && !m_wasEmpty)
        m_redownloadSkipNote.reset();
    m_wasEmpty = empty;
    Q_EMIT queueChanged();
    // A picked row that left the queue hands the preview back to the newest file, its media
    // included: the name, the reveal target and the source-details key already follow it.
    if (!m_selectedItemId.isNull()
        && std::none_of(items.cbegin(), items.cend(), [this](const QueueItem &item) { return item.id == m_selectedItemId; })) {
        // Cleared before the signal, because the list view reads selectedItemId() in its slot.
        m_selectedItemId = QUuid();
        Q_EMIT selectionChanged();
        if (const std::optional<QString> newest = m_queue->mostRecentFile())
            m_preview->showPickedFile(*newest);
        else
            m_preview->showNewFile(std::nullopt);
    }
    Q_EMIT previewChanged();
}

void QueueListPresenter::selectQueueItem(const QueueItem &item)
{
    // Picking the picked row again starts its preview over (the poster comes back).
    if (item.state.kind() != DownloadState::Kind::Complete || !item.fileURL)
        return;
    m_selectedItemId = item.id;
    Q_EMIT selectionChanged();
    m_preview->showPickedFile(item.fileURL->toLocalFile());
    Q_EMIT previewChanged();
}

void QueueListPresenter::removeItem(const QUuid &id)
{
    m_queue->remove(id);
}

void QueueListPresenter::retryItem(const QUuid &id)
{
    m_queue->retry(id);
}

bool QueueListPresenter::canCancel(const QUuid &id) const
{
    // An empty current id compares unequal to any id, so nothing can be cancelled while the queue
    // is idle.
    return !id.isNull() && m_queue->currentItemId() == id;
}

void QueueListPresenter::cancelItem(const QUuid &id)
{
    // cancelCurrent takes no id and stops whatever runs, so a click on a row that has since
    // finished must not reach it.
    if (canCancel(id))
        m_queue->cancelCurrent();
}

void QueueListPresenter::clearFinished()
{
    m_queue->clearFinished();
}

void QueueListPresenter::openHelpAt(const QString &faqAnchor)
{
    Q_EMIT helpRequested(faqAnchor);
}

std::optional<QString> QueueListPresenter::previewFilePath() const
{
    const std::optional<QUrl> file = PreviewTarget::fileURL(m_queue->items(), m_selectedItemId, recentFileOf(*m_queue));
    if (!file)
        return std::nullopt;
    return file->toLocalFile();
}

QString QueueListPresenter::previewFilename() const
{
    return PreviewTarget::filename(m_queue->items(), m_selectedItemId, recentFileOf(*m_queue));
}

QString QueueListPresenter::previewVideoId() const
{
    return PreviewTarget::videoId(m_queue->items(), m_selectedItemId, recentFileOf(*m_queue));
}

void QueueListPresenter::handleNewFile()
{
    // The newest file always takes over from a picked row.
    if (!m_selectedItemId.isNull()) {
        m_selectedItemId = QUuid();
        Q_EMIT selectionChanged();
    }
    m_preview->showNewFile(m_queue->mostRecentFile());
    Q_EMIT previewChanged();
}
