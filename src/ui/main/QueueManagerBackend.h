/*
 * Presents a QueueManager as the window's QueueBackend. The class adds no data but a pointer to
 * the manager, and its overrides answer by calling it, so both show the same list at any time.
 */
#pragma once

#include "ui/main/QueueBackend.h"

// Declared only, which keeps the manager's header out of the files that include this one.
class QueueManager;

// The main window's queue in the application: the download queue itself.
class QueueManagerBackend final : public QueueBackend
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueManagerBackend)

public:
    // Shows the application's queue, which outlives it.
    explicit QueueManagerBackend(QueueManager *queue, QObject *parent = nullptr);

    QueueManager *manager() const { return m_queue; }

    const QList<QueueItem> &items() const override;
    void enqueue(const QueueItem &item) override;
    void remove(const QUuid &id) override;
    void retry(const QUuid &id) override;
    void cancelCurrent() override;
    std::optional<QUuid> currentItemId() const override;
    void clearFinished() override;
    bool isImageURL(const QString &url) const override;
    void downloadImage(const QString &url, const QString &tag) override;
    QFuture<std::optional<QList<PlaylistItem>>> checkPlaylist(const QString &url) override;
    void injectDebugError(const QString &label, const QString &rawError) override;
    void clearDebugError(const QString &label) override;
    void clearAllDebugItems() override;
    std::optional<QString> mostRecentFile() const override;
    QString mostRecentFilename() const override;
    QString mostRecentVideoId() const override;
    bool integrityFailed() const override;
    void setIntegrityFailed(bool failed) override;

private:
    // Not owned. Set once by the constructor and used without a null check, so it must point to a
    // live queue.
    QueueManager *m_queue;
};
