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

// Replaces an index written by an older version with an empty index of the current version.
void migrateIfNeeded();
// Computes and stores fingerprints for logged files that exist and are missing from the index.
// Blocks its caller while it works, so it is never called on the GUI thread.
void indexMissingHashes();
// Folds cloud-sync conflict copies of the index in `libraryFolder`/_library into the index and
// archives them in _library/_conflicts; file errors are ignored.
void mergeConflictCopies(const QString &libraryFolder);

} // namespace PHashManager
