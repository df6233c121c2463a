#include "core/media/tagsmodule/TagFiles.h"

#include <QFile>

#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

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

} // namespace

namespace TagFiles {

std::optional<TagsModule::AudioTags> readAudioTags(const QString &path)
{
    const QByteArray localPath = QFile::encodeName(path);
    TagLib::FileRef ref(localPath.constData(), false);
    if (ref.isNull() || !ref.file()->isValid())
        return std::nullopt;
    const TagLib::PropertyMap properties = ref.file()->properties();
    TagsModule::AudioTags tags;
    tags.title = property(properties, "TITLE");
    tags.artist = property(properties, "ARTIST");
    tags.album = property(properties, "ALBUM");
    tags.copyright = property(properties, "COPYRIGHT");
    tags.year = id3Year(ref.file());
    return tags;
}

} // namespace TagFiles
