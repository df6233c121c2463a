#pragma once

#include "core/records/SourceCategory.h"

#include <QString>

#include <optional>

// Recognises camera-original footage, so that the adoption sheet opens such a clip on the
// original-footage category with its recording date: by the naming schemes and formats of
// cameras, drones and phones, and by the maker, encoder and handler names the media processor
// reports. The only category given is OriginalFootage; none leaves the draft's category alone.
// Pure functions of the texts given; any thread.
namespace CameraFootage {

// By the file's extension (raw and broadcast camera formats) or by a camera's name prefix.
std::optional<SourceCategory> detectCategoryFromFile(const QString &path);

// "YYYY-MM-DD" from the eight digits after "DJI_", "PXL_", "VID_" or "PRO_VID_" (not checked as a
// calendar date), else nothing.
std::optional<QString> extractFilenameDate(const QString &path);

// By what the media processor reported of the file at `path` (its extension counts too): a
// GoPro handler, a DJI encoder or maker, an Apple phone's video, a known camera maker in the make
// or camera, a camera codec, or an MXF file. Empty texts match nothing.
std::optional<SourceCategory> detectCategoryFromMetadata(const QString &make, const QString &encoder,
                                                         const QString &handlerName, const QString &camera,
                                                         const QString &path);

} // namespace CameraFootage
