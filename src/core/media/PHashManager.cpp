#include "core/media/PHashManager.h"

#include "core/media/PHashFrames.h"

#include "core/tools/BinaryManager.h"
#include "core/tools/ChildCapture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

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

} // namespace PHashManager
