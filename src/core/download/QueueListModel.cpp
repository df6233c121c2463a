/*
 * Presents the download queue to Qt views as a flat, read-only list without copying the items.
 * Each signal of the queue is translated into the matching model notification, and data() reads
 * the item afresh from the queue. The only thing remembered here is the current item's id, kept so
 * that a change of it can refresh the row that loses the mark as well as the one that gains it.
 * Once the queue is destroyed the model stays usable but empty.
 */
#include "core/download/QueueListModel.h"

#include "core/download/QueueManager.h"

QueueListModel::QueueListModel(QueueListSource *queue, QObject *parent)
    : QAbstractListModel(parent)
    , m_queue(queue)
    , m_current(queue->currentItemId())
{
    // The begin call has to come before the queue changes its list and the end call after it,
    // because views compare row counts across the pair. That is why each insertion and removal
    // needs two signals.
    connect(queue, &QueueListSource::itemsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(queue, &QueueListSource::itemsInserted, this, [this] { endInsertRows(); });
    connect(queue, &QueueListSource::itemsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(queue, &QueueListSource::itemsRemoved, this, [this] { endRemoveRows(); });
    // No roles are named, so views treat everything about the row as changed.
    connect(queue, &QueueListSource::itemChanged, this, [this](int row) {
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed);
    });
    connect(queue, &QueueListSource::currentItemChanged, this, &QueueListModel::onCurrentChanged);
    // The queue may go first when both belong to one window.
    connect(queue, &QObject::destroyed, this, [this] {
        // By the time this signal arrives only the QObject part of the queue is left, so its items
        // can no longer be read. The reset makes views drop their rows and indexes.
        beginResetModel();
        m_queue.clear();
        m_current.reset();
        endResetModel();
    });
}

void QueueListModel::onCurrentChanged()
{
    const std::optional<QUuid> before = m_current;
    m_current = m_queue->currentItemId();
    if (before == m_current)
        return;
    // m_current already holds the new id here, since a view may answer the signal by asking for
    // IsCurrentRole at once, and data() compares with m_current.
    announceCurrent(before);
    announceCurrent(m_current);
}

void QueueListModel::announceCurrent(const std::optional<QUuid> &id)
{
    if (!id)
        return;
    // The id is looked up anew because rows shift. If the item has already left the list, nothing
    // is announced.
    const QList<QueueItem> &items = m_queue->items();
    for (int row = 0; row < items.size(); ++row) {
        if (items.at(row).id == *id) {
            const QModelIndex changed = index(row);
            Q_EMIT dataChanged(changed, changed, {IsCurrentRole});
            return;
        }
    }
}

int QueueListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this list, and rows have no children.
    if (parent.isValid() || !m_queue)
        return 0;
    return int(m_queue->items().size());
}

QVariant QueueListModel::data(const QModelIndex &index, int role) const
{
    // checkIndex() also compares the row with rowCount(), which keeps the at() below within the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || !m_queue)
        return {};
    const QueueItem &item = m_queue->items().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Falls back to the address for display only; TitleRole returns the empty title as it is.
        return item.title.isEmpty() ? item.url : item.title;
    case Qt::ToolTipRole:
    case UrlRole:
        return item.url;
    case IdRole:
        return item.id;
    case QualityRole:
        return toString(item.quality);
    case TagRole:
        return item.tag;
    case StateRole:
        return int(item.state.kind());
    case ErrorRole:
        return item.state.errorMessage();
    case ProgressRole:
        return item.progress;
    case StatusRole:
        return item.statusMessage;
    case TitleRole:
        return item.title;
    case FilenameRole:
        return item.filename;
    case FileUrlRole:
        return item.fileURL.value_or(QUrl());
    case IsRunningRole:
        return QueueManager::isRunning(item.state);
    case IsCurrentRole:
        // With no current item the optional is empty and equals no id, so every row answers false.
        return m_current == item.id;
    case ItemRole:
        return QVariant::fromValue(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> QueueListModel::roleNames() const
{
    // Starts from the inherited names so that the standard roles, such as "display", keep theirs
    // beside the added ones.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{IdRole, "id"}, {UrlRole, "url"}, {QualityRole, "quality"}, {TagRole, "tag"},
                  {StateRole, "state"}, {ErrorRole, "error"}, {ProgressRole, "progress"},
                  {StatusRole, "statusMessage"}, {TitleRole, "title"},
                  {FilenameRole, "filename"}, {FileUrlRole, "fileURL"},
                  {IsRunningRole, "isRunning"}, {IsCurrentRole, "isCurrent"}, {ItemRole, "item"}});
    return names;
}
