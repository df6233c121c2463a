#pragma once

#include "core/records/QueueItem.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

// What a list model of the download queue reads: the items in queue order, the item whose
// download the queue runs, and signals around every change of the list, so that a model over it
// can announce each change before and after it happens and a progress tick reaches one row only.
// The download queue is one; the main window's queue, which tests replace, is another. Lives on
// the GUI thread.
class QueueListSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The queue in the order the items were added.
    virtual const QList<QueueItem> &items() const = 0;
    // The item whose download the queue runs (the one its cancel stops), if any. A direct image
    // download running beside the queue is never it.
    virtual std::optional<QUuid> currentItemId() const = 0;

Q_SIGNALS:
    void itemsAboutToBeInserted(int first, int last);
    void itemsInserted(int first, int last);
    void itemsAboutToBeRemoved(int first, int last);
    void itemsRemoved(int first, int last);
    // One item changed in place: its state, progress, status, title or file.
    void itemChanged(int row);
    void currentItemChanged();
};
