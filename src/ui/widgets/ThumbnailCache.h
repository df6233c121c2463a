#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

class Library;

// Small pictures of library files for the history rows: kept in memory for the run and as JPEG
// files in the `_thumbnails` folder beside the download log, so that a later run finds them at
// once. Missing ones are made from a video's frame (the media processor), an image's own pixels
// or an audio file's cover picture, fitted into 160 x 90.
//
// Lives in the widgets layer because decoding and writing JPEG need Qt Gui. GUI thread: the
// memory cache and every completion stay on it; one worker thread makes the pictures, one at a
// time, in the order asked. Owned by whoever makes it; shared() lives for the whole run.
class ThumbnailCache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailCache)

public:
    using Completion = std::function<void(const std::optional<QImage> &image)>;

    static constexpr QSize box{160, 90};
    static constexpr int jpegQuality = 75;

    // The one cache of the run; its folder is that of the library asked with first.
    static ThumbnailCache &shared(Library &library);

    // Thumbnails go to `folder` (made when missing).
    explicit ThumbnailCache(const QString &folder, QObject *parent = nullptr);
    ~ThumbnailCache() override;

    // The thumbnail of `file` under `key`. Held in memory or on disk: the completion runs before
    // this returns. Otherwise it runs later, on this thread, exactly once, with the new picture or
    // nothing (an unreadable file: nothing is stored, so the next request tries again).
    void thumbnail(const QString &file, const QString &key, Completion completion);

    QString folder() const { return m_folder; }
    // One file per key: letters and digits kept, every other character "_", and then, when any
    // character was replaced, "_" and a short hash of the key, so that keys that differ only in
    // such characters never share a file.
    static QString fileNameFor(const QString &key);
    // Lets the worker end what it was asked for; what it hands back is then posted to this thread.
    void drainForTesting() { m_worker.waitForDone(); }

private:
    void grabFrames(const QString &file, QList<double> atSeconds, bool coverArt,
                    std::function<void(const QByteArray &png)> done);
    void finish(const QString &key, const QImage &image, const Completion &completion);

    QString m_folder;
    QHash<QString, QImage> m_memory;
    QThreadPool m_worker;
};
