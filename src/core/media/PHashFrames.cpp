/*
 * Supplies the steps of a video fingerprint without starting a process itself. The caller runs the
 * probe and hands its output to parseProbe, whose duration gives the sample times; each time
 * yields the arguments for one tiny grey frame, and frameHash turns that frame's bytes into 64
 * bits. Two such hashes are compared by hammingDistance.
 */
#include "core/media/PHashFrames.h"

#include "core/media/MediaExtensions.h"
#include "core/media/ProbeStreams.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <bit>
#include <cmath>

namespace PHashFrames {

namespace {

constexpr std::array<double, 5> kSampleFractions{0.10, 0.25, 0.50, 0.75, 0.90};
// Sample times are kept on the grid of a 600-per-second clock, as they always were, so that a
// fingerprint taken again lands on the same frames.
constexpr double kTimeScale = 600;

} // namespace

bool isAudioPath(const QString &path)
{
    static const QStringList audio{QStringLiteral("mp3"), QStringLiteral("aac"), QStringLiteral("m4a"),
                                   QStringLiteral("flac"), QStringLiteral("wav"), QStringLiteral("ogg"),
                                   QStringLiteral("opus")};
    return audio.contains(MediaExtensions::lowerExtension(path));
}

QList<double> sampleTimes(double duration)
{
    QList<double> times;
    times.reserve(kSampleFractions.size());
    for (const double fraction : kSampleFractions)
        times.append(std::round(duration * fraction * kTimeScale) / kTimeScale);
    return times;
}

QStringList probeArguments(const QString &path)
{
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
            QStringLiteral("format=duration:stream=codec_type:stream_disposition=attached_pic"),
            QStringLiteral("-of"), QStringLiteral("json"), path};
}

std::optional<MediaFacts> parseProbe(const QByteArray &json)
{
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    bool ok = false;
    // The probe prints the duration as a JSON string, so it is read as text first; broken JSON or
    // a missing field ends as empty text, which fails the conversion.
    const double duration = root.value(QStringLiteral("format"))
                                .toObject()
                                .value(QStringLiteral("duration"))
                                .toString()
                                .toDouble(&ok);
    if (!ok || !std::isfinite(duration) || duration <= 0)
        return std::nullopt;
    MediaFacts facts;
    facts.duration = duration;
    facts.hasVideo = ProbeStreams::firstVideoStream(root.value(QStringLiteral("streams"))).has_value();
    return facts;
}

QStringList frameArguments(const QString &path, double seconds)
{
    // Placed before -i, -ss seeks in the input instead of decoding everything up to that time. The
    // filter and pixel format leave 8 x 8 pixels of one byte each.
    return {QStringLiteral("-nostdin"), QStringLiteral("-ss"), QString::number(seconds, 'f', 6),
            QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1"),
            QStringLiteral("-vf"), QStringLiteral("scale=8:8:flags=area"), QStringLiteral("-pix_fmt"),
            QStringLiteral("gray"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
            QStringLiteral("pipe:1")};
}

std::optional<quint64> frameHash(QByteArrayView grey)
{
    // A seek past the last frame gives no bytes, and a cut run too few.
    if (grey.size() != frameBytes)
        return std::nullopt;
    int lowest = 255;
    int highest = 0;
    int sum = 0;
    for (const char byte : grey) {
        // char may be signed: without the cast a brightness of 200 would read as -56.
        const int value = static_cast<unsigned char>(byte);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        sum += value;
    }
    // In a nearly uniform frame the bits would hang on tiny differences around the mean.
    if (highest - lowest < flatnessLimit)
        return std::nullopt;
    // Rounded down: a sum of 6433 over 64 pixels gives 100, so a pixel of 100 sets its bit and one
    // of 99 does not.
    const int mean = sum / frameBytes;
    quint64 hash = 0;
    // Pixel 0 is the lowest bit. The one is widened before the shift because an int cannot be
    // shifted by up to 63.
    for (int i = 0; i < frameBytes; ++i) {
        if (static_cast<unsigned char>(grey[i]) >= mean)
            hash |= quint64(1) << i;
    }
    return hash;
}

int hammingDistance(quint64 a, quint64 b)
{
    // XOR leaves a one where the hashes differ: 1011 and 0010 give 1001, a distance of 2.
    return std::popcount(a ^ b);
}

} // namespace PHashFrames
