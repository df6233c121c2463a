#pragma once

#include "core/media/ImageMetadataReader.h"

namespace Exiv2 {
class XmpData;
}

// The image metadata reader's XMP share: the packet's top-level properties, matched by local
// name whatever their namespace, fill the rights, asset and title fields and whatever the IPTC
// and TIFF entries left open. Called by readMetadata() only; any thread. May throw exiv2's errors.
namespace ImageMetadata {

void readXmpFields(const Exiv2::XmpData &xmp, EXIFData &data);

} // namespace ImageMetadata
