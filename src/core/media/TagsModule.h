#pragma once

#include "core/media/ImageMetadataReader.h"

#include <QString>

#include <optional>

// exiv2 and TagLib sit in a module of their own, loaded the first time a file's tags are read or
// written: linked into the program, the two libraries were loaded, relocated and set up at every
// start (a sixteenth of its processor time with an empty library), for tags that most starts
// never read. Where the module cannot be loaded, reads find nothing, writes fail, and the reason
// is logged once. Any thread, several at once; each call blocks for its file work.
namespace TagsModule {

// What an audio file's own tags say: absent where they say nothing usable.
struct AudioTags
{
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> copyright;
    std::optional<QString> year; // the ID3 year, else the first four characters of the recording time

    bool operator==(const AudioTags &) const = default;
};

// Nothing when the file cannot be read as audio.
std::optional<AudioTags> readAudioTags(const QString &path);
// The value after "crvt-src:" in the image's first tag (ImageMetadata::hasCrvtTag says where it
// is looked for); nothing when there is none or the image cannot be read.
std::optional<QString> readProvenanceTag(const QString &path);
// Whether the image at `path` can be read and its format can carry EXIF written in place.
bool canWriteExif(const QString &path);
// Writes "crvt-src:" and `value` into the image at `path` in place (the copy a rewrite works on):
// the EXIF user comment, and any older tag kept in the XMP. False when any step fails.
bool rewriteProvenanceTag(const QString &path, const QString &value);

} // namespace TagsModule

// What the module exports, through the one unmangled function named below.
struct TagsModuleFunctions
{
    std::optional<ImageMetadata::EXIFData> (*readImageMetadata)(const QString &path);
    std::optional<TagsModule::AudioTags> (*readAudioTags)(const QString &path);
    std::optional<QString> (*readProvenanceTag)(const QString &path);
    bool (*canWriteExif)(const QString &path);
    bool (*rewriteProvenanceTag)(const QString &path, const QString &value);
};
inline constexpr char tagsModuleSymbol[] = "corvantis_tags_functions";
