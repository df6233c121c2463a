#pragma once

#include "PerceptualHashData.h"

#include <QString>

#include <optional>

// Perceptual hashes of video files and their index beside the download log.
namespace PHashManager {

using PHashData = PerceptualHashData;

// The fingerprint of the media file at `path`; none for audio, for a file without a video track,
// shorter than 1.5 seconds or unreadable. Blocks its caller while it decodes frames, so it is
// never called on the GUI thread.
std::optional<PHashData> computeHashes(const QString &path);

// Stores `hashes` as the fingerprint of `videoId` in the hash index. Returns at once; failures
// are not reported.
void saveHash(const QString &videoId, const PHashData &hashes);

} // namespace PHashManager
