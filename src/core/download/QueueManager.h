#pragma once

#include "core/download/PlaylistItem.h"
#include "core/download/QueueListSource.h"
#include "core/records/QueueItem.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class DownloadPipeline;
class Library;

// The download queue of the main window: the list of queued downloads, shown one row per item,
// of which one at a time, in list order, runs in a DownloadPipeline. Lives on the GUI thread;
// every operation returns at once and none waits for a child process. The list starts empty at
// every launch, but for the downloads a kill cut short (see keepInFlightRecord).
class QueueManager final : public QueueListSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueManager)

public:
    // Applies one change to one item; the pipeline and its steps change items only through it.
    using ItemEdit = std::function<void(QueueItem &)>;
    using ItemUpdater = std::function<void(const QUuid &id, const ItemEdit &edit)>;
    // The work of one download; it ends when the future finishes. The application runs the real
    // pipeline; queue tests put a stand-in here to drive the order rules without child processes.
    using Pipeline = std::function<QFuture<void>(const QUuid &id, const ItemUpdater &update)>;

    // Downloads go into `library`'s folder as it is when each download starts.
    explicit QueueManager(Library &library, QObject *parent = nullptr);
    ~QueueManager() override;

    // Fetching, downloading, merging or encoding: a pipeline (or an image download) works on it.
    static bool isRunning(const DownloadState &state);
    // Complete or failed.
    static bool isFinished(const DownloadState &state);

    // ---- Published state ----
    const QList<QueueItem> &items() const override { return m_items; }
    // The first item with the id, or none.
    const QueueItem *item(const QUuid &id) const;
    int indexOf(const QUuid &id) const;

    bool integrityFailed() const { return m_integrityFailed; }
    // The main window lowers the flag when its damaged-tools alert is dismissed.
    void setIntegrityFailed(bool failed);
    std::optional<QUrl> mostRecentFile() const { return m_mostRecentFile; }
    QString mostRecentFilename() const { return m_mostRecentFilename; }
    QString mostRecentVideoId() const { return m_mostRecentVideoId; }

    // The item whose pipeline runs, if any.
    std::optional<QUuid> currentItemId() const override { return m_currentItemId; }

    // ---- Actions ----
    // Appends the item (made idle with "Queued" by the caller) and starts it when nothing runs.
    void enqueue(const QueueItem &item);
    // Starts the first idle item unless a pipeline runs.
    void processNext();
    // Removes an idle, complete or failed item; an active one stays.
    void remove(const QUuid &id);
    // Removes every complete and failed item; the others keep their order.
    void clearFinished();
    // Queues a failed item again, keeping its place in the list.
    void retry(const QUuid &id);
    // Stops the running download: its child is asked to end, the item reads "Cancelled", and the
    // next idle item starts.
    void cancelCurrent();

    // Keeps the record of the downloads that run (InFlightDownloads) in `path` from now on. Those
    // it still names were cut short when the last run was killed: they join the list as failed,
    // saying so, for the user to retry or remove. A queue that ends normally leaves no record.
    void keepInFlightRecord(const QString &path);
    static inline const QString endedDuringDownloadText = QStringLiteral("Corvantis ended during this download");

    // ---- Beside the queue ----
    // Whether the address points straight at an image file, which downloadImage() fetches.
    static bool isImageURL(const QString &text);
    // Fetches an image over HTTP at once, beside the queued download that may be running; its
    // row joins the list but never waits its turn. Nothing happens for an address that does not
    // parse.
    void downloadImage(const QString &url, const QString &tag);
    // The entries of the playlist behind the address (at least two, all selected), or nothing
    // when the address is to be queued as one video.
    static QFuture<std::optional<QList<PlaylistItem>>> checkPlaylist(const QString &url);

    // Debug panel: fake failed items under "debug://" + label, never started.
    void injectDebugError(const QString &label, const QString &rawError);
    void clearDebugError(const QString &label);
    void clearAllDebugItems();

    // ---- Settings of the pipeline ----
    // How long a pipeline may run before its child is stopped (15 minutes unless changed).
    void setWatchdogLimit(std::chrono::milliseconds limit) { m_watchdogLimit = limit; }
    std::chrono::milliseconds watchdogLimit() const { return m_watchdogLimit; }
    void setPipelineForTesting(Pipeline pipeline) { m_pipeline = std::move(pipeline); }

Q_SIGNALS:
    // The list's own signals are QueueListSource's.
    void integrityFailedChanged(bool failed);
    void mostRecentFileChanged();
    void mostRecentFilenameChanged(const QString &filename);
    void mostRecentVideoIdChanged(const QString &videoId);

private:
    // The list.
    void update(const QUuid &id, const ItemEdit &edit);
    void appendItem(const QueueItem &item);
    void removeAt(int row);
    template <typename Predicate>
    void removeWhere(Predicate predicate);
    void setCurrent(std::optional<QUuid> id);
    void setMostRecent(const QUrl &file, const QString &filename, const QString &videoId);

    // A DownloadPipeline for the item, linked to the queue under the serial of its run.
    QFuture<void> downloadItem(const QUuid &id, quint64 serial);
    // Whether the pipeline started for the item as that serial still owns the queue. An item that
    // was cancelled and then retried runs again under a new serial, so the old pipeline's late
    // steps never mistake the new run for their own.
    bool isCurrentPipeline(const QUuid &id, quint64 serial) const;
    // Notes the item as running (or no longer) in the in-flight record, which is rewritten.
    void setInFlight(const QUuid &id, bool inFlight);

    QList<QueueItem> m_items;
    bool m_integrityFailed = false;
    std::optional<QUrl> m_mostRecentFile;
    QString m_mostRecentFilename;
    QString m_mostRecentVideoId;
    std::optional<QUuid> m_currentItemId;
    QPointer<DownloadPipeline> m_currentPipeline;
    quint64 m_pipelineSerial = 0;

    Library &m_library;
    // Image downloads asked for while the library folder moved.
    QList<std::function<void()>> m_afterMove;
    std::chrono::milliseconds m_watchdogLimit;
    Pipeline m_pipeline;
    // The in-flight record's file (none until keepInFlightRecord) and the items it names.
    QString m_inFlightPath;
    QList<QUuid> m_inFlight;
};
