#pragma once

#include "ui/main/QueueBackend.h"

#include <QPromise>
#include <QStringList>

#include <functional>
#include <memory>

// A queue that runs nothing: it keeps its items, records what the window asks of it, and answers
// the playlist probe when the test says so. Its list changes announce themselves per row as the
// download queue's do; a test that edits `list` directly has no list model watching.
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

    const QList<QueueItem> &items() const override { return list; }
    // Replaces the whole list, as its rows going and the new ones coming.
    void setList(const QList<QueueItem> &items)
    {
        if (!list.isEmpty()) {
            Q_EMIT itemsAboutToBeRemoved(0, int(list.size()) - 1);
            const int last = int(list.size()) - 1;
            list.clear();
            Q_EMIT itemsRemoved(0, last);
        }
        if (!items.isEmpty()) {
            Q_EMIT itemsAboutToBeInserted(0, int(items.size()) - 1);
            list = items;
            Q_EMIT itemsInserted(0, int(items.size()) - 1);
        }
        Q_EMIT itemsChanged();
    }
    // One item changes in place, as a progress tick or a state change does.
    void edit(int row, const std::function<void(QueueItem &)> &change)
    {
        change(list[row]);
        Q_EMIT itemChanged(row);
        Q_EMIT itemsChanged();
    }
    void setCurrent(const QUuid &id)
    {
        current = id;
        Q_EMIT currentItemChanged();
        Q_EMIT itemsChanged();
    }
    void enqueue(const QueueItem &item) override
    {
        append(item);
        Q_EMIT itemsChanged();
    }
    void remove(const QUuid &id) override
    {
        removeWhere([&](const QueueItem &i) { return i.id == id; });
        Q_EMIT itemsChanged();
    }
    void retry(const QUuid &) override {}
    void cancelCurrent() override { ++cancelCalls; }
    std::optional<QUuid> currentItemId() const override
    {
        return current.isNull() ? std::nullopt : std::optional<QUuid>(current);
    }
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
        append(item);
        Q_EMIT itemsChanged();
    }
    void clearDebugError(const QString &label) override
    {
        removeWhere([&](const QueueItem &i) { return i.url == QStringLiteral("debug://") + label; });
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

private:
    void append(const QueueItem &item)
    {
        const int row = int(list.size());
        Q_EMIT itemsAboutToBeInserted(row, row);
        list.append(item);
        Q_EMIT itemsInserted(row, row);
    }
    void removeWhere(const std::function<bool(const QueueItem &)> &gone)
    {
        for (int row = int(list.size()) - 1; row >= 0; --row) {
            if (gone(list.at(row))) {
                Q_EMIT itemsAboutToBeRemoved(row, row);
                list.removeAt(row);
                Q_EMIT itemsRemoved(row, row);
            }
        }
    }
};
