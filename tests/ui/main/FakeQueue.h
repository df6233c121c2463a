#pragma once

#include "main/QueueBackend.h"

#include <QPromise>
#include <QStringList>

#include <memory>

// A queue that runs nothing: it keeps its items, records what the window asks of it, and answers
// the playlist probe when the test says so.
class FakeQueue : public QueueBackend
{
public:
    QList<QueueItem> list;
    QUuid current;
    QStringList imageDownloads; // "url|tag"
    QStringList checkedPlaylists;
    int cancelCalls = 0;
    bool integrity = false;
    std::optional<QString> recentFile;
    QString recentFilename;
    QString recentVideoId;
    std::shared_ptr<QPromise<std::optional<QList<PlaylistItem>>>> pendingProbe;

    QList<QueueItem> items() const override { return list; }
    void enqueue(const QueueItem &item) override
    {
        list.append(item);
        Q_EMIT itemsChanged();
    }
    void remove(const QUuid &id) override
    {
        list.removeIf([&](const QueueItem &i) { return i.id == id; });
        Q_EMIT itemsChanged();
    }
    void retry(const QUuid &) override {}
    void cancelCurrent() override { ++cancelCalls; }
    QUuid currentItemId() const override { return current; }
    void clearFinished() override {}
    bool isImageURL(const QString &url) const override { return url.trimmed().endsWith(QLatin1String(".jpg")); }
    void downloadImage(const QString &url, const QString &tag) override
    {
        imageDownloads.append(url + u'|' + tag);
    }
    QFuture<std::optional<QList<PlaylistItem>>> checkPlaylist(const QString &url) override
    {
        checkedPlaylists.append(url);
        pendingProbe = std::make_shared<QPromise<std::optional<QList<PlaylistItem>>>>();
        pendingProbe->start();
        return pendingProbe->future();
    }
    // Ends the running probe with its answer.
    void answerProbe(const std::optional<QList<PlaylistItem>> &entries)
    {
        pendingProbe->addResult(entries);
        pendingProbe->finish();
    }
    void injectDebugError(const QString &label, const QString &raw) override
    {
        QueueItem item;
        item.url = QStringLiteral("debug://") + label;
        item.state = DownloadState::error(raw);
        list.append(item);
        Q_EMIT itemsChanged();
    }
    void clearDebugError(const QString &label) override
    {
        list.removeIf([&](const QueueItem &i) { return i.url == QStringLiteral("debug://") + label; });
        Q_EMIT itemsChanged();
    }
    void clearAllDebugItems() override {}
    std::optional<QString> mostRecentFile() const override { return recentFile; }
    QString mostRecentFilename() const override { return recentFilename; }
    QString mostRecentVideoId() const override { return recentVideoId; }
    // A download finished with this file.
    void finish(const QString &file, const QString &filename, const QString &videoId)
    {
        recentFile = file;
        recentFilename = filename;
        recentVideoId = videoId;
        Q_EMIT mostRecentFileChanged();
    }
    bool integrityFailed() const override { return integrity; }
    void setIntegrityFailed(bool failed) override
    {
        integrity = failed;
        Q_EMIT integrityFailedChanged(failed);
    }
};
