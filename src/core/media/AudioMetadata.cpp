#include "core/media/AudioMetadata.h"

#include "core/base/WorkPool.h"
#include "core/media/FileNameSourceDetectors.h"
#include "core/media/TagsModule.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace ImageMetadata {

namespace {

// Only these three libraries are looked for in a copyright line.
std::optional<QString> libraryInCopyright(const QString &copyright)
{
    // Matching is on lower case, so "ARTLIST 2024" gives "Artlist"; with several names present,
    // the first test wins.
    const QString folded = copyright.toLower();
    if (folded.contains(u"epidemic"))
        return QStringLiteral("Epidemic Sound");
    if (folded.contains(u"artlist"))
        return QStringLiteral("Artlist");
    if (folded.contains(u"musicbed"))
        return QStringLiteral("Musicbed");
    return std::nullopt;
}

std::optional<AudioMetadata> read(const QString &path)
{
    AudioMetadata metadata;
    metadata.musicLibrary = detectMusicLibrary(QFileInfo(path).fileName());
    // Captures by reference, so each call judges the fields as filled by then; an album or year
    // alone gives nothing.
    const auto result = [&metadata]() -> std::optional<AudioMetadata> {
        if (!metadata.title && !metadata.artist && !metadata.musicLibrary)
            return std::nullopt;
        return metadata;
    };

    const std::optional<TagsModule::AudioTags> tags = TagsModule::readAudioTags(path);
    if (!tags)
        return result();
    metadata.title = tags->title;
    metadata.artist = tags->artist;
    metadata.album = tags->album;
    metadata.copyright = tags->copyright;
    if (metadata.copyright) {
        // An unrecognised line keeps the library found from the name.
        if (auto library = libraryInCopyright(*metadata.copyright))
            metadata.musicLibrary = library;
    }
    metadata.year = tags->year;
    return result();
}

} // namespace

QFuture<std::optional<AudioMetadata>> readAudioMetadata(const QString &path)
{
    // Copies the path, since the task can outlive the caller's string.
    return WorkPool::run([path] { return read(path); });
}

} // namespace ImageMetadata
