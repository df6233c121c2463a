#pragma once

#include <QList>

#include <optional>

// The perceptual fingerprint of one video file: one 64-bit average hash per usable sampled frame
// (never empty in a computed fingerprint) and the video's duration in seconds.
struct PerceptualHashData
{
    QList<quint64> hashes;
    std::optional<double> duration;

    friend bool operator==(const PerceptualHashData &, const PerceptualHashData &) = default;
};
