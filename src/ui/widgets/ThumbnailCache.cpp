/*
 * Looks a picture up by key, first in memory, then in the folder on disk, and otherwise makes it.
 * An image file goes straight to the worker; a video or audio file first passes through
 * grabFrames(), whose PNG bytes the worker then decodes. Both ways meet in the `make` step of
 * thumbnail(), which saves the JPEG on the worker and comes back to the application's thread,
 * where finish() fills the memory cache. QPointers let a step that ends after the cache is gone
 * still call the completion.
 */
#include "ui/widgets/ThumbnailCache.h"

#include "core/media/ImageMetadata.h"
#include "core/media/PosterFrame.h"
#include "core/records/Library.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A video's frame a second in, which short clips have too; a clip under a second gives its first.
const QList<double> videoTimes{1.0, 0.0};

// Only shrinks: a 64 x 64 cover stays as it is, while 1920 x 1200 becomes 144 x 90.
QImage fitted(QImage image)
{
    if (image.isNull())
        return {};
    if (image.width() > ThumbnailCache::box.width() || image.height() > ThumbnailCache::box.height())
        image = image.scaled(ThumbnailCache::box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage readImage(const QString &file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Large photos are decoded at the size shown, not in full.
    if (size.isValid() && (size.width() > ThumbnailCache::box.width() || size.height() > ThumbnailCache::box.height()))
        reader.setScaledSize(size.scaled(ThumbnailCache::box, Qt::KeepAspectRatio));
    // The size tested above is the one before rotation. A 4000 x 3000 photo is read at 120 x 90;
    // if its metadata turns it upright it comes out 90 x 120, too tall for the box, and is shrunk
    // once more to 67 x 90.
    return fitted(reader.read());
}

} // namespace

ThumbnailCache &ThumbnailCache::shared(Library &library)
{
    static ThumbnailCache *instance =
        new ThumbnailCache(QFileInfo(library.log().csvPath()).absolutePath() + QStringLiteral("/_thumbnails"),
                           QCoreApplication::instance());
    return *instance;
}

ThumbnailCache::ThumbnailCache(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{
    QDir().mkpath(m_folder); // a folder that cannot be made only means no thumbnail is kept on disk
    m_worker.setMaxThreadCount(1);
}

ThumbnailCache::~ThumbnailCache()
{
    // Queued and running jobs end first. Their results arrive when `self` is null, so they reach
    // the completion but not the memory cache.
    m_worker.waitForDone();
}

QString ThumbnailCache::fileNameFor(const QString &key)
{
    QString name;
    name.reserve(key.size() + 20);
    bool replaced = false;
    for (const QChar c : key) {
        if (c.isLetterOrNumber()) {
            name.append(c);
        } else {
            name.append(QLatin1Char('_'));
            replaced = true;
        }
    }
    // `a-b` gives `a_b_`, 12 hex digits and `.jpg`, while `ab1` stays `ab1.jpg`. An underscore in
    // the key counts as replaced too, so a name without a hash cannot equal one with it.
    if (replaced) {
        const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
        name += QLatin1Char('_') + QString::fromLatin1(hash.left(12));
    }
    return name + QStringLiteral(".jpg");
}

void ThumbnailCache::thumbnail(const QString &file, const QString &key, Completion completion)
{
    if (const auto it = m_memory.constFind(key); it != m_memory.constEnd()) {
        completion(*it);
        return;
    }
    const QString path = QDir(m_folder).filePath(fileNameFor(key));
    // A stored file that does not decode counts as missing, and the picture is made anew.
    if (QImage stored(path); !stored.isNull()) {
        m_memory.insert(key, stored);
        completion(stored);
        return;
    }

    QPointer<ThumbnailCache> self(this);
    // Made and written on the worker; kept and handed over on this thread.
    const auto make = [self, key, path, completion](std::function<QImage()> picture) {
        if (!self) {
            completion(std::nullopt);
            return;
        }
        QtConcurrent::run(&self->m_worker, [picture, path] {
            QImage image = picture();
            if (!image.isNull())
                image.save(path, "JPEG", jpegQuality); // a failed write is made again next run
            return image;
        }).then(QCoreApplication::instance(), [self, key, completion](const QImage &image) {
            if (self)
                self->finish(key, image, completion);
            else
                completion(image.isNull() ? std::nullopt : std::optional<QImage>(image));
        });
    };

    const QString extension = QFileInfo(file).suffix().toLower();
    if (ImageMetadata::imageExtensions().contains(extension)) {
        make([file] { return readImage(file); });
        return;
    }
    const bool audio = ImageMetadata::audioExtensions().contains(extension);
    grabFrames(file, audio ? QList<double>{0.0} : videoTimes, audio, [make](const QByteArray &png) {
        make([png] { return fitted(QImage::fromData(png, "PNG")); });
    });
}

void ThumbnailCache::grabFrames(const QString &file, QList<double> atSeconds, bool coverArt,
                                std::function<void(const QByteArray &png)> done)
{
    PosterFrame::Frame frame;
    frame.maxWidth = box.width();
    frame.maxHeight = box.height();
    frame.atSeconds = atSeconds.takeFirst();
    frame.coverArt = coverArt;
    QPointer<ThumbnailCache> self(this);
    PosterFrame::grab(file, frame)
        .then(QCoreApplication::instance(), [self, file, atSeconds, coverArt, done](const QByteArray &png) {
            // Each round uses up one time: {1.0, 0.0} asks at 1.0 and, if no bytes come back,
            // again at 0.0. Once the list is empty even an empty result is passed on, and it ends
            // as a null image. The list must hold a time on entry.
            if (!png.isEmpty() || atSeconds.isEmpty() || !self)
                done(png);
            else
                self->grabFrames(file, atSeconds, coverArt, done);
        });
}

void ThumbnailCache::finish(const QString &key, const QImage &image, const Completion &completion)
{
    if (image.isNull()) {
        completion(std::nullopt);
        return;
    }
    m_memory.insert(key, image);
    completion(image);
}
