#pragma once

#include "ui/main/QueueBackend.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class PreviewPresenter;
class QAbstractItemModel;

// The queue list's state and row actions, and the row picked for the preview: the preview shows
// the picked finished row's file, else the queue's newest, and this object keeps the player on
// whichever that is. The queue and the preview's player are the window's and outlive it.
class QueueListPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueListPresenter)

public:
    QueueListPresenter(QueueBackend *queue, PreviewPresenter *preview, QObject *parent = nullptr);

    QList<QueueItem> items() const;
    QList<QueueItem> sortedItems() const;
    // The rows the queue list draws: the queue's list model in display order, one model row per
    // item, each change announced for its own row. Made on first use, owned here.
    QAbstractItemModel *queueRows();
    bool isErrorState() const;

    std::optional<QString> redownloadSkipNote() const { return m_redownloadSkipNote; }
    // Stays until the queue is next emptied.
    void setRedownloadSkipNote(const QString &note);

    QUuid selectedItemId() const { return m_selectedItemId; }
    // A click on a row: only a finished row is picked.
    void selectQueueItem(const QueueItem &item);
    void removeItem(const QUuid &id);
    void retryItem(const QUuid &id);
    // The cancel control of a running row stops the queue's download only when that row is it:
    // a direct image download runs beside the queue and offers no cancel.
    bool canCancel(const QUuid &id) const;
    void cancelItem(const QUuid &id);
    void clearFinished();
    // A failed row's "more": the help window opens at the row's help entry.
    void openHelpAt(const QString &faqAnchor);

    // The picked finished row's file, else the queue's newest; its name and video id.
    std::optional<QString> previewFilePath() const;
    QString previewFilename() const;
    QString previewVideoId() const;

Q_SIGNALS:
    void queueChanged();
    void selectionChanged();
    void previewChanged();
    void helpRequested(const QString &faqAnchor);

private:
    void onQueueChanged();
    void handleNewFile();

    QueueBackend *m_queue;
    PreviewPresenter *m_preview;
    QAbstractItemModel *m_queueRows = nullptr;
    QUuid m_selectedItemId;
    std::optional<QString> m_redownloadSkipNote;
    bool m_wasEmpty = true;
};
