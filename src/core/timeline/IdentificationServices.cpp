#include "IdentificationServices.h"

#include "media/ImageMetadataReader.h"
#include "media/LoggedIndex.h"
#include "media/MetadataDump.h"
#include "media/MetadataTagger.h"
#include "records/OriginalSourceStore.h"
#include "TimelinePaths.h"
#include "tools/BinaryManager.h"

#include <QFileInfo>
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

} // namespace

IdentificationServices IdentificationServices::live()
{
    IdentificationServices services;
    services.embeddedSourceURL = [](const QString &path) -> std::optional<QString> {
        const QString ffmpeg = ffmpegForMetadata();
        if (ffmpeg.isEmpty())
            return std::nullopt;
        // The dump is given the absolute path, which no protocol prefix can precede; a run
        // stopped at the dump's time limit reads as a file without a tag.
        const auto found = MetadataTagger::parseEmbeddedSourceURL(MetadataDump::run(ffmpeg, path));
        if (!found)
            return std::nullopt;
        return found->url;
    };
    services.originalSource = [](const std::optional<QString> &videoId, const QString &filename) {
        return OriginalSourceStore::shared().lookup(videoId, filename);
    };
    services.imageCredit = [](const QString &path) -> std::optional<QString> {
        const auto metadata = ImageMetadata::readMetadata(path);
        return metadata ? metadata->credit : std::nullopt;
    };
    const QString indexPath = PHashManager::indexPath();
    services.loadHashIndex = [indexPath] { return PHashManager::loadIndex(indexPath); };
    services.computeHashes = [](const QString &path) { return PHashManager::computeHashes(path); };
    services.learnHashes = [indexPath](const QString &videoId, const QString &path) {
        // Behind every waiting analysis in the shared pool: learning is never in a hurry.
        QThreadPool::globalInstance()->start(
            [videoId, path, indexPath] {
                if (const auto hashes = PHashManager::computeHashes(path))
                    PHashManager::saveHash(videoId, *hashes, indexPath);
            },
            -1);
    };
    services.isVideoIdLogged = [](const QString &videoId, const QSet<QString> &loggedIds) {
        LoggedIndex index;
        index.videoIds = loggedIds; // shared, not copied
        return index.holdsVideoId(videoId);
    };
    services.mountRoots = TimelinePaths::defaultMountRoots();
    return services;
}
