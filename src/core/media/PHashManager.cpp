#include "core/media/PHashManager.h"

#include "core/media/PHashFrames.h"

#include "core/tools/BinaryManager.h"
#include "core/tools/ChildCapture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace PHashManager {

namespace {

// The duration and stream kinds of the file, as ffprobe reports them; none when it cannot run,
// fails, runs past the limit or says nothing usable.
std::optional<PHashFrames::MediaFacts> probeMedia(const QString &path, const MediaTools &tools)
{
    const ChildCapture::Capture probe =
        ChildCapture::run(tools.ffprobe, PHashFrames::probeArguments(path), tools.timeLimit);
    if (!probe.completed)
        return std::nullopt;
    return PHashFrames::parseProbe(probe.output);
}

// The hash of the frame nearest `seconds`; none when ffmpeg gives no whole frame in time or the
// frame is flat.
std::optional<quint64> sampleHash(const QString &path, double seconds, const MediaTools &tools)
{
    const ChildCapture::Capture frame =
        ChildCapture::run(tools.ffmpeg, PHashFrames::frameArguments(path, seconds), tools.timeLimit);
    if (!frame.completed)
        return std::nullopt;
    return PHashFrames::frameHash(frame.output);
}

// Durations further apart than this share of the longer one belong to different videos.
constexpr double kDurationTolerance = 0.1;

bool durationsDiffer(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b || *a <= 0 || *b <= 0)
        return false;
    return std::abs(*a - *b) / std::max(*a, *b) > kDurationTolerance;
}

// How many of `stored` hashes must lie within the threshold: two of one or two (a single stored
// hash is too little to go on), more than half of three or more.
qsizetype hitsNeeded(qsizetype stored)
{
    return stored < 3 ? 2 : (stored + 1) / 2;
}

} // namespace

MediaTools MediaTools::resolved()
{
    MediaTools tools;
    tools.ffmpeg = BinaryManager::resolvedFFmpegPath();
    if (!tools.ffmpeg.isEmpty())
        tools.ffprobe = BinaryManager::ffprobePath(tools.ffmpeg);
    return tools;
}

std::optional<PHashData> computeHashes(const QString &path)
{
    return computeHashes(path, MediaTools::resolved());
}

std::optional<PHashData> computeHashes(const QString &path, const MediaTools &tools)
{
    Q_ASSERT_X(!QCoreApplication::instance()
                   || QThread::currentThread() != QCoreApplication::instance()->thread(),
               "PHashManager::computeHashes", "the GUI thread never waits for a fingerprint");
    if (PHashFrames::isAudioPath(path))
        return std::nullopt;
    const QFileInfo file(path);
    if (!file.isFile())
        return std::nullopt;
    // An absolute path begins with "/", so neither tool can take it for an option or a protocol.
    const QString input = file.absoluteFilePath();
    const auto facts = probeMedia(input, tools);
    if (!facts || !facts->hasVideo || facts->duration < PHashFrames::minimumDuration)
        return std::nullopt;
    PHashData fingerprint;
    for (const double seconds : PHashFrames::sampleTimes(facts->duration)) {
        if (const auto hash = sampleHash(input, seconds, tools))
            fingerprint.hashes.append(*hash);
    }
    if (fingerprint.hashes.isEmpty())
        return std::nullopt;
    fingerprint.duration = facts->duration;
    return fingerprint;
}

std::optional<Match> findMatch(const PHashData &fingerprint, const PHashIndex::Index &index, int threshold)
{
    std::optional<Match> candidate;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        if (it.key() == PHashIndex::versionKey)
            continue;
        const PHashData entry = PHashIndex::parseEntry(it.value());
        if (entry.hashes.isEmpty() || durationsDiffer(fingerprint.duration, entry.duration))
            continue;
        qsizetype hits = 0;
        int best = std::numeric_limits<int>::max();
        for (const quint64 stored : entry.hashes) {
            int nearest = std::numeric_limits<int>::max();
            for (const quint64 hash : fingerprint.hashes)
                nearest = std::min(nearest, PHashFrames::hammingDistance(stored, hash));
            if (nearest <= threshold) {
                ++hits;
                best = std::min(best, nearest);
            }
        }
        if (hits < hitsNeeded(entry.hashes.size()))
            continue;
        // Strictly smaller: among equals the entry met first, in key order, stays.
        if (!candidate || best < candidate->distance)
            candidate = Match{it.key(), best};
    }
    return candidate;
}

} // namespace PHashManager
