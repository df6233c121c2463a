#include "ui/main/QueueDisplayModel.h"

#include "core/download/QueueListModel.h"
#include "ui/main/QueueDisplay.h"

namespace {

int rankOf(const QModelIndex &index)
{
    return QueueDisplay::displayRank(DownloadState::Kind(index.data(QueueListModel::StateRole).toInt()));
}

} // namespace

QueueDisplayModel::QueueDisplayModel(QAbstractItemModel *queue, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Only a change of state can move a row; the other roles leave the order alone unchecked.
    setSortRole(QueueListModel::StateRole);
    setDynamicSortFilter(true);
    setSourceModel(queue);
    sort(0);
}

bool QueueDisplayModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int leftRank = rankOf(left);
    const int rightRank = rankOf(right);
    // Within a group the queue's own order holds.
    return leftRank != rightRank ? leftRank < rightRank : left.row() < right.row();
}
