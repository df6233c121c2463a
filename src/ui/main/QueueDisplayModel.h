#pragma once

#include <QSortFilterProxyModel>

// The queue list's rows in display order over the queue's list model: running, then waiting,
// then finished and failed, each group in queue order. The order is kept as items change: a
// progress tick or any change that leaves an item in its group reaches the views as dataChanged
// on that one row; only an item that changes group moves, as a layout change. Lives on the GUI
// thread; the main window's presenter owns it.
class QueueDisplayModel final : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueDisplayModel)

public:
    explicit QueueDisplayModel(QAbstractItemModel *queue, QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
