#pragma once

#include "core/download/QueueListSource.h"

#include <QAbstractListModel>
#include <QPointer>

// The download queue as a list model, one row per queue item in queue order, for the main
// window's queue list. It only reflects the queue: every action goes to the queue itself. Each
// change reaches the views as the smallest change that says it: an added or removed item as its
// rows, a progress tick or a state change as dataChanged on that one row, a new running download
// as dataChanged on the two rows whose IsCurrentRole changed. Lives on the GUI thread; whoever
// draws the list owns it.
class QueueListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueListModel)

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // QUuid
        UrlRole,                   // QString
        QualityRole,               // QString, the choice's text
        TagRole,                   // QString
        StateRole,                 // int, DownloadState::Kind
        ErrorRole,                 // QString, the error text of a failed item, else empty
        ProgressRole,              // double, 0 to 100
        StatusRole,                // QString, the status line
        TitleRole,                 // QString
        FilenameRole,              // QString
        FileUrlRole,               // QUrl, invalid until the file exists
        IsRunningRole,             // bool: fetching, downloading, merging or encoding
        IsCurrentRole,             // bool: the download the queue runs, which its cancel stops
        ItemRole,                  // QueueItem, the whole item as the queue holds it
    };
    Q_ENUM(Role)

    explicit QueueListModel(QueueListSource *queue, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void onCurrentChanged();
    void announceCurrent(const std::optional<QUuid> &id);

    QPointer<QueueListSource> m_queue;
    std::optional<QUuid> m_current;
};
