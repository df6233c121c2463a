#include "core/media/PHashManager.h"

#include "core/media/PHashFrames.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PHashManager {

namespace {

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

std::optional<Match> findMatch(const PHashData &fingerprint, const Index &index, int threshold)
{
    std::optional<Match> candidate;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        if (it.key() == versionKey)
            continue;
        const PHashData entry = parseEntry(it.value());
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
