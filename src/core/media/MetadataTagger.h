#pragma once

#include <optional>

// Provenance tags inside media files ("crvt-src:" followed by the source address).
namespace MetadataTagger {

// The once-per-installation back-fill: tags library files whose bracketed video id is logged but
// which carry no tag, stores metadataTaggingComplete and posts metadataTaggingComplete(count).
// Blocks the calling thread while it works, so call it off the GUI thread. Returns the number of
// files tagged, or nothing when there was nothing to do.
std::optional<int> tagIfNeeded();

} // namespace MetadataTagger
