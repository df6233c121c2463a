#pragma once

#include "core/media/PerceptualHashData.h"

#include <QLatin1String>
#include <QMap>
#include <QString>

#include <chrono>
#include <optional>

// Perceptual fingerprints of video files and their index. A fingerprint is five frames sampled
// across a video, each reduced by the media processor to 8 x 8 grey pixels and then to a 64-bit
// average hash, with the video's duration as ffprobe reports it. A clip that was renamed,
// re-exported or cut from a download still carries nearly the same hashes, so the index, one
// entry per logged video id in phash_index.json beside the download log, names the download it
// came from.
//
// Free functions, callable from any thread unless noted. Computing a fingerprint and the launch
// indexing block their caller for the child processes they run, so they run on worker threads,
// never on the GUI thread. Every write of an index file (a stored fingerprint, the migration, a
// conflict merge) holds one lock for its read-change-write and replaces the file atomically;
// stores run on a worker thread of their own (the save queue), one after another. Failures are
// silent: an absent result, an empty index, a write left undone; the launch indexing recomputes
// what a lost write dropped.
//
// Implementation files: PHashManager.cpp (fingerprints), PHashMatch.cpp (matching),
// PHashIndex.cpp (the index file, its entries and the save queue), PHashIndexTasks.cpp (the
// migration, the launch indexing and the conflict merge). PHashFrames.h holds the pure pieces of
// a fingerprint.
class Library;

namespace PHashManager {

using PHashData = PerceptualHashData;

// The index as the file holds it: video id -> entry (serialize), and versionKey -> the entry
// format's version. Ordered, so every pass visits the entries in key order.
using Index = QMap<QString, QString>;

inline constexpr QLatin1String indexFileName{"phash_index.json"};
inline constexpr QLatin1String versionKey{"_v"};
inline constexpr QLatin1String currentVersion{"2"};
// The threshold timeline analysis matches clips with.
inline constexpr int clipMatchThreshold = 7;

// ---- Fingerprints (PHashManager.cpp) ----------------------------------------------------------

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

// ---- Matching (PHashMatch.cpp) ------------------------------------------------------------------

struct Match
{
    QString videoId;
    int distance = 0; // the entry's best Hamming distance
};

// The entry of `index` that `fingerprint` most likely comes from: of the entries whose duration
// is within 10 % of the fingerprint's and enough of whose stored hashes lie within `threshold`
// bits of one of its hashes (two of one or two, more than half of three or more), the one with
// the smallest distance; the first in key order among equals. Pure.
std::optional<Match> findMatch(const PHashData &fingerprint, const Index &index, int threshold);

// ---- The index file (PHashIndex.cpp) ----------------------------------------------------------

// phash_index.json in the current library's _library folder, or in that of `libraryFolder`.
QString indexPath();
QString indexPathIn(const QString &libraryFolder);

// The current library's index, or the one at `path`; empty when the file is missing or is not a
// JSON object whose values are all strings.
Index loadIndex();
Index loadIndex(const QString &path);

// Stores `hashes` under `videoId` in the current library's index, or in the index at
// `indexPath`, replacing an older entry of the id. The path is taken now; the write runs on the
// save queue, so this returns at once.
void saveHash(const QString &videoId, const PHashData &hashes);
void saveHash(const QString &videoId, const PHashData &hashes, const QString &indexPath);
// Removes the entry of `videoId` from the index at `indexPath`, on the save queue.
void removeHash(const QString &videoId, const QString &indexPath);
// Returns when every store handed to saveHash so far has ended.
void waitForSaves();

// An entry: the duration in whole milliseconds (-1 without one), "|", then each hash as 16
// lower-case hexadecimal digits. 12.3459 s with 255 and 4096 is
// "12345|00000000000000ff0000000000001000".
QString serialize(const PHashData &hashes);
// An entry read back: no duration when the part before the bar is not a whole number or is
// negative; the hashes of each 16-digit piece that reads. An entry without both parts gives
// neither.
PHashData parseEntry(QStringView entry);

// ---- Launch and library tasks (PHashIndexTasks.cpp) -------------------------------------------

// Replaces a non-empty index of `library` of an older entry format with one that holds only the
// version.
void migrateIfNeeded(const Library &library);
// Fingerprints every logged file of `library` that exists and whose video id the index
// lacks, one after another, and stores each. Blocks its caller for as long as that takes; never
// call it on the GUI thread.
void indexMissingHashes(Library &library);
// Folds cloud-sync conflict copies of the index (phash_index*.json) in `libraryFolder`/_library
// into the index, the index's own entries and then earlier copies winning, and moves every copy,
// also one that does not read, into _library/_conflicts. File errors are ignored.
void mergeConflictCopies(const QString &libraryFolder);

} // namespace PHashManager
