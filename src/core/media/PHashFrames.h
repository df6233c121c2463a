#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The pure pieces of a perceptual fingerprint (PHashManager): which files and moments are
// sampled, the ffprobe and ffmpeg command lines, what their output says, and the average hash of
// one 8 x 8 grey frame. Free functions without state, for any thread.
namespace PHashFrames {

// A video shorter than this gives no fingerprint.
inline constexpr double minimumDuration = 1.5;
// A frame whose grey values span fewer levels than this is flat and gives no hash.
inline constexpr int flatnessLimit = 10;
// The grey bytes of one frame: 8 rows of 8 pixels, top row first.
inline constexpr int frameBytes = 64;

// Audio files are never fingerprinted: the lower-cased extension is one of mp3, aac, m4a, flac,
// wav, ogg and opus.
bool isAudioPath(const QString &path);

// The five sample moments, at 10, 25, 50, 75 and 90 % of `duration`, in that order, each on the
// 1/600 s grid the hashes have always been sampled on.
QList<double> sampleTimes(double duration);

// What a fingerprint needs to know of a file before sampling it.
struct MediaFacts
{
    double duration = 0;   // seconds, finite and above 0
    bool hasVideo = false; // a video stream that is not an attached (cover) picture
};

// ffprobe's arguments for the duration and the stream kinds of `path`, as JSON.
QStringList probeArguments(const QString &path);
// The facts in ffprobe's JSON output; none when it does not read or names no usable duration.
std::optional<MediaFacts> parseProbe(const QByteArray &json);

// ffmpeg's arguments for the frame nearest `seconds` into `path`, scaled to 8 x 8 grey bytes on
// standard output (rotated upright as the file asks).
QStringList frameArguments(const QString &path, double seconds);

// The average hash of one frame of frameBytes grey values: bit i is set when value i is at least
// the integer mean. None for a flat frame or a buffer of another size.
std::optional<quint64> frameHash(QByteArrayView grey);

// The number of bits in which two hashes differ.
int hammingDistance(quint64 a, quint64 b);

} // namespace PHashFrames
