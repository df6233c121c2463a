#pragma once

#include <QAbstractListModel>
#include <QPointer>

class QueueManager;

// The download queue as a list model, one row per queue item in queue order, for the main
// window's queue list. It only reflects the queue: every action goes to the QueueManager.
class QueueListModel : public QAbstractListModel
{
    Q_OBJECT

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
    };
    Q_ENUM(Role)

    explicit QueueListModel(QueueManager *queue, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QPointer<QueueManager> m_queue;
};
