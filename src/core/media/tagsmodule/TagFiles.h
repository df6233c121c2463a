#pragma once

#include "core/media/ImageMetadataReader.h"
#include "core/media/TagsModule.h"

#include <QString>

#include <optional>

// The tags module's own work on files, the only code that calls exiv2 and TagLib: what
// core/media/TagsModule.h hands over to once the module is loaded. Any thread, several at once.
namespace TagFiles {

std::optional<ImageMetadata::EXIFData> readImageMetadata(const QString &path);
std::optional<TagsModule::AudioTags> readAudioTags(const QString &path);
std::optional<QString> readProvenanceTag(const QString &path);
bool canWriteExif(const QString &path);
bool rewriteProvenanceTag(const QString &path, const QString &value);

} // namespace TagFiles
