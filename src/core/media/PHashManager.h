#pragma once

#include "core/media/PHashIndex.h"
#include "core/media/PerceptualHashData.h"

#include <QString>

#include <chrono>
#include <optional>

// Perceptual fingerprints of video files, and matching one against the index. A fingerprint is
// five frames sampled across a video, each reduced by the media processor to 8 x 8 grey pixels
// and then to a 64-bit average hash, with the video's duration as ffprobe reports it. A clip that
// was renamed, re-exported or cut from a download still carries nearly the same hashes, so the
// index (PHashIndex), one entry per logged video id beside the download log, names the download
// it came from.
//
// Free functions, callable from any thread unless noted. Computing a fingerprint blocks its
// caller for the child processes it runs, so it runs on worker threads, never on the GUI thread;
// it fails silently, with an absent result. PHashFrames holds the pure pieces of a fingerprint,
// PHashIndexTasks the index's launch and library tasks.
namespace PHashManager {

using PHashData = PerceptualHashData;

// The threshold timeline analysis matches clips with.
inline constexpr int clipMatchThreshold = 7;

// ---- Fingerprints ------------------------------------------------------------------------------

// The programs a fingerprint runs and the limit on each run; a stopped run counts as a frame
// that cannot be produced (or, for the probe, as a file that cannot be read).
struct MediaTools
{
    QString ffmpeg;
    QString ffprobe;
    std::chrono::milliseconds timeLimit{30000};

    // The media processor the locator resolves and the ffprobe beside it.
    static MediaTools resolved();
};

// The fingerprint of the media file at `path`, or none: for an audio file (by its extension, no
// process is started), a missing or unreadable file, a file without a video track (a cover
// picture is none), a video shorter than 1.5 seconds, or one whose sampled frames are all flat
// or cannot be decoded. Blocks its caller while ffprobe and ffmpeg run (six runs at most); never
// call it on the GUI thread.
std::optional<PHashData> computeHashes(const QString &path);
std::optional<PHashData> computeHashes(const QString &path, const MediaTools &tools);

// ---- Matching ----------------------------------------------------------------------------------

struct Match
{
    QString videoId;
    int distance = 0; // the entry's best Hamming distance
};

// The entry of `index` that `fingerprint` most likely comes from: of the entries whose duration
// is within 10 % of the fingerprint's and enough of whose stored hashes lie within `threshold`
// bits of one of its hashes (two of one or two, more than half of three or more), the one with
// the smallest distance; the first in key order among equals. Pure.
std::optional<Match> findMatch(const PHashData &fingerprint, const PHashIndex::Index &index, int threshold);

} // namespace PHashManager
