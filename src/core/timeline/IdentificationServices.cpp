#include "core/timeline/IdentificationServices.h"

#include "core/base/WorkPool.h"
#include "core/media/ImageMetadataReader.h"
#include "core/media/LoggedIndex.h"
#include "core/media/MetadataDump.h"
#include "core/media/MetadataTagger.h"
#include "core/media/PHashIndex.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/timeline/TimelinePaths.h"
#include "core/tools/BinaryManager.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThreadPool>

namespace {

// The media processor to read metadata with: the one the locator resolves, else the tool
// folder's own copy when it is executable.
QString ffmpegForMetadata()
{
    const QString resolved = BinaryManager::resolvedFFmpegPath();
    if (!resolved.isEmpty())
        return resolved;
    const QString own = BinaryManager::binDir() + QStringLiteral("/ffmpeg");
    return QFileInfo(own).isExecutable() ? own : QString();
}

// Hash learning, one file at a time on one thread of the work pool: each learning runs the media
// processor over a whole video, and were they started side by side they would take every thread
// of the pool, so that the next analysis and the report builds waited behind them. A video id
// already waiting is not queued again, as analysing a timeline twice would.
struct LearningQueue
{
    QMutex mutex;
    QList<std::pair<QString, std::function<void()>>> waiting;
    QSet<QString> waitingIds;
    bool draining = false;
};

LearningQueue &learningQueue()
{
    static LearningQueue queue;
    return queue;
}

void learnLater(const QString &videoId, std::function<void()> learn)
{
    LearningQueue &queue = learningQueue();
    QMutexLocker lock(&queue.mutex);
    if (queue.waitingIds.contains(videoId))
        return;
    queue.waitingIds.insert(videoId);
    queue.waiting.append({videoId, std::move(learn)});
    if (queue.draining)
        return;
    queue.draining = true;
    // Behind every waiting analysis in the work pool: learning is never in a hurry.
    WorkPool::start(
        [] {
            LearningQueue &queue = learningQueue();
            for (;;) {
                std::function<void()> next;
                {
                    QMutexLocker lock(&queue.mutex);
                    if (queue.waiting.isEmpty()) {
                        queue.draining = false;
                        return;
                    }
                    auto [id, learn] = queue.waiting.takeFirst();
                    queue.waitingIds.remove(id);
                    next = std::move(learn);
                }
                next();
            }
        },
        -1);
}

// What each file's tag read gave, with the file's size and time then. The media processor's run
// is the analysis's whole cost, and an editor analyses one project again and again.
struct EarlierRead
{
    qint64 size = 0;
    QDateTime modified;
    std::optional<QString> address;
};

struct EarlierReads
{
    QMutex mutex;
    QHash<QString, EarlierRead> byPath;
};

EarlierReads &earlierReads()
{
    static EarlierReads reads;
    return reads;
}

// A bound on what is kept: far beyond one project's files, and little memory.
constexpr qsizetype kMaxEarlierReads = 50000;
constexpr qint64 kSettledSeconds = 2;

std::optional<QString> readEmbeddedAddress(const QString &path)
{
    const QFileInfo before(path);
    EarlierReads &reads = earlierReads();
    {
        QMutexLocker lock(&reads.mutex);
        const auto known = reads.byPath.constFind(path);
        if (known != reads.byPath.cend() && known->size == before.size() && known->modified == before.lastModified())
            return known->address;
    }
    const QString ffmpeg = ffmpegForMetadata();
    if (ffmpeg.isEmpty())
        return std::nullopt;
    // The dump is given the absolute path, which no protocol prefix can precede; a run
    // stopped at the dump's time limit reads as a file without a tag.
    const QString dump = MetadataDump::run(ffmpeg, path);
    const auto found = MetadataTagger::parseEmbeddedSourceURL(dump);
    const std::optional<QString> address = found ? std::optional(found->url) : std::nullopt;
    // Only a whole read (a dump at all) of a file that stayed as it was is kept for next time; so
    // is none of a file changed within the last seconds, as file times tick coarsely and a
    // rewrite within the same tick could keep both.
    const QFileInfo after(path);
    const bool settled = after.lastModified().secsTo(QDateTime::currentDateTime()) >= kSettledSeconds
        && after.metadataChangeTime().secsTo(QDateTime::currentDateTime()) >= kSettledSeconds;
    if (!dump.isEmpty() && settled && after.size() == before.size() && after.lastModified() == before.lastModified()) {
        QMutexLocker lock(&reads.mutex);
        if (reads.byPath.size() >= kMaxEarlierReads)
            reads.byPath.clear();
        reads.byPath.insert(path, EarlierRead{before.size(), before.lastModified(), address});
    }
    return address;
}

} // namespace

void IdentificationServices::forgetEarlierReads()
{
    EarlierReads &reads = earlierReads();
    QMutexLocker lock(&reads.mutex);
    reads.byPath.clear();
}

IdentificationServices IdentificationServices::live(Library &library)
{
    IdentificationServices services;
    services.embeddedSourceURL = readEmbeddedAddress;
    services.originalSource = [store = &library.originalSources()](const std::optional<QString> &videoId,
                                                                    const QString &filename) {
        return store->lookup(videoId, filename);
    };
    services.imageCredit = [](const QString &path) -> std::optional<QString> {
        const auto metadata = ImageMetadata::readMetadata(path);
        return metadata ? metadata->credit : std::nullopt;
    };
    const QString indexPath = PHashIndex::indexPath(library);
    services.loadHashIndex = [indexPath] { return PHashIndex::loadIndex(indexPath); };
    services.computeHashes = [](const QString &path) { return PHashManager::computeHashes(path); };
    services.learnHashes = [indexPath](const QString &videoId, const QString &path) {
        learnLater(videoId, [videoId, path, indexPath] {
            if (const auto hashes = PHashManager::computeHashes(path))
                PHashIndex::saveHash(videoId, *hashes, indexPath);
        });
    };
    services.isVideoIdLogged = [](const QString &videoId, const QSet<QString> &loggedIds) {
        LoggedIndex index;
        index.videoIds = loggedIds; // shared, not copied
        return index.holdsVideoId(videoId);
    };
    services.mountRoots = TimelinePaths::defaultMountRoots();
    return services;
}
