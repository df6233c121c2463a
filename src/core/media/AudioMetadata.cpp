#include "core/media/AudioMetadata.h"

#include "core/base/WorkPool.h"
#include "core/media/FileNameSourceDetectors.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

namespace ImageMetadata {

namespace {

QString toQString(const TagLib::String &text)
{
    return QString::fromStdString(text.to8Bit(true));
}

// The last value of a property decides, as the last of several tags of one kind would.
std::optional<QString> property(const TagLib::PropertyMap &properties, const char *key)
{
    const auto it = properties.find(key);
    if (it == properties.end() || it->second.isEmpty())
        return std::nullopt;
    return toQString(it->second.back());
}

// Only these three libraries are looked for in a copyright line.
std::optional<QString> libraryInCopyright(const QString &copyright)
{
    const QString folded = copyright.toLower();
    if (folded.contains(u"epidemic"))
        return QStringLiteral("Epidemic Sound");
    if (folded.contains(u"artlist"))
        return QStringLiteral("Artlist");
    if (folded.contains(u"musicbed"))
        return QStringLiteral("Musicbed");
    return std::nullopt;
}

TagLib::ID3v2::Tag *id3v2Tag(TagLib::File *file)
{
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
        return mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file))
        return wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(file))
        return aiff->hasID3v2Tag() ? aiff->tag() : nullptr;
    return nullptr;
}

std::optional<QString> firstFrameText(const TagLib::ID3v2::Tag &tag, const char *frameId)
{
    const TagLib::ID3v2::FrameList &frames = tag.frameListMap()[frameId];
    if (frames.isEmpty())
        return std::nullopt;
    return toQString(frames.front()->toString());
}

// The ID3 year frame, else the recording time; TagLib shows a version 2.3 year as the recording
// time, and in either the first four characters are the year.
std::optional<QString> id3Year(TagLib::File *file)
{
    const TagLib::ID3v2::Tag *tag = id3v2Tag(file);
    if (!tag)
        return std::nullopt;
    auto year = firstFrameText(*tag, "TYER");
    if (!year)
        year = firstFrameText(*tag, "TDRC");
    return year ? std::optional(year->left(4)) : std::nullopt;
}

std::optional<AudioMetadata> read(const QString &path)
{
    AudioMetadata metadata;
    metadata.musicLibrary = detectMusicLibrary(QFileInfo(path).fileName());
    const auto result = [&metadata]() -> std::optional<AudioMetadata> {
        if (!metadata.title && !metadata.artist && !metadata.musicLibrary)
            return std::nullopt;
        return metadata;
    };

    const QByteArray localPath = QFile::encodeName(path);
    TagLib::FileRef ref(localPath.constData(), false);
    if (ref.isNull() || !ref.file()->isValid())
        return result();

    const TagLib::PropertyMap properties = ref.file()->properties();
    metadata.title = property(properties, "TITLE");
    metadata.artist = property(properties, "ARTIST");
    metadata.album = property(properties, "ALBUM");
    metadata.copyright = property(properties, "COPYRIGHT");
    if (metadata.copyright) {
        if (auto library = libraryInCopyright(*metadata.copyright))
            metadata.musicLibrary = library;
    }
    metadata.year = id3Year(ref.file());
    return result();
}

} // namespace

QFuture<std::optional<AudioMetadata>> readAudioMetadata(const QString &path)
{
    return QtConcurrent::run(WorkPool::instance(), [path] { return read(path); });
}

} // namespace ImageMetadata
