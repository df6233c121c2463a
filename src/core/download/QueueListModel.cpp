#include "QueueListModel.h"

#include "QueueManager.h"

QueueListModel::QueueListModel(QueueManager *queue, QObject *parent)
    : QAbstractListModel(parent)
    , m_queue(queue)
{
    connect(queue, &QueueManager::itemsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(queue, &QueueManager::itemsInserted, this, [this] { endInsertRows(); });
    connect(queue, &QueueManager::itemsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(queue, &QueueManager::itemsRemoved, this, [this] { endRemoveRows(); });
    connect(queue, &QueueManager::itemChanged, this, [this](int row) {
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed);
    });
    // The queue may go first when both belong to one window.
    connect(queue, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_queue.clear();
        endResetModel();
    });
}

int QueueListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_queue)
        return 0;
    return int(m_queue->items().size());
}

QVariant QueueListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || !m_queue)
        return {};
    const QueueItem &item = m_queue->items().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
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
    default:
        return {};
    }
}

QHash<int, QByteArray> QueueListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{IdRole, "id"}, {UrlRole, "url"}, {QualityRole, "quality"}, {TagRole, "tag"},
                  {StateRole, "state"}, {ErrorRole, "error"}, {ProgressRole, "progress"},
                  {StatusRole, "statusMessage"}, {TitleRole, "title"},
                  {FilenameRole, "filename"}, {FileUrlRole, "fileURL"},
                  {IsRunningRole, "isRunning"}});
    return names;
}
