#pragma once

#include "core/download/PlaylistItem.h"
#include "core/download/QueueListSource.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// What the main window needs of its download queue. The window owns one; the application's is
// the download queue itself, tests give a queue that only records. Its items, the running one
// and the per-row signals that the queue list's model follows are QueueListSource's.
class QueueBackend : public QueueListSource
{
    Q_OBJECT

public:
    using QueueListSource::QueueListSource;

    // Appends one item and starts it when no download runs.
    virtual void enqueue(const QueueItem &item) = 0;
    // Removes an item unless it is running.
    virtual void remove(const QUuid &id) = 0;
    // Makes a failed item wait again.
    virtual void retry(const QUuid &id) = 0;
    // Stops the download the queue runs, whichever it is.
    virtual void cancelCurrent() = 0;
    // Removes every finished and failed item.
    virtual void clearFinished() = 0;

    virtual bool isImageURL(const QString &url) const = 0;
    // Adds an item for the image and downloads it at once, beside any queued download.
    virtual void downloadImage(const QString &url, const QString &tag) = 0;
    // The entries of a playlist of at least two, or none for a single video (also when the
    // listing fails). Never fails.
    virtual QFuture<std::optional<QList<PlaylistItem>>> checkPlaylist(const QString &url) = 0;

    virtual void injectDebugError(const QString &label, const QString &rawError) = 0;
    virtual void clearDebugError(const QString &label) = 0;
    virtual void clearAllDebugItems() = 0;

    // The file the queue finished last (a download or a direct image), its name as saved and its
    // video id; none and empty texts until one finishes.
    virtual std::optional<QString> mostRecentFile() const = 0;
    virtual QString mostRecentFilename() const = 0;
    virtual QString mostRecentVideoId() const = 0;

    // A tool failed its integrity check; the window asks to reinstall and then clears it.
    virtual bool integrityFailed() const = 0;
    virtual void setIntegrityFailed(bool failed) = 0;

Q_SIGNALS:
    // After any change of the list or of its running item, for what reads the list as a whole.
    void itemsChanged();
    void integrityFailedChanged(bool failed);
    // A file finished; its name and id are already in place.
    void mostRecentFileChanged();
};
