// Fingerprinting 20 generated 10-second clips with computeHashes, timed beside the same ffprobe
// and ffmpeg commands run bare from a shell script (phash_bare.sh) on the same clips, in one run.
// Target: computeHashes takes at most 1.1 times the bare commands' time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target PHashFingerprintBench
//   build/bench/PHashFingerprintBench [ROUNDS]
//
// The two sides alternate, round by round, so both see the same machine; each figure is the best
// of its rounds.
//
// Measured on a shared 8-core machine under a load average of about 21 (other builds running), so
// the absolute times swing widely between rounds: bare commands 172.2 s, computeHashes 145.4 s,
// 0.84 of bare (rounds: 502.4 / 277.2, 358.3 / 145.4, 172.2 / 155.1 s).

#include "core/media/PHashManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kClips = 20;

QStringList generateClips(const QString &folder, const QString &ffmpeg)
{
    QStringList clips;
    for (int i = 0; i < kClips; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("clip%1.mp4").arg(i, 2, 10, QLatin1Char('0')));
        QProcess process;
        process.start(ffmpeg, {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("testsrc2=size=640x360:rate=30:duration=10"), QStringLiteral("-vf"),
                               QStringLiteral("hue=h=%1").arg(i * 18), QStringLiteral("-c:v"),
                               QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                               QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-y"), path});
        process.waitForFinished(300000);
        if (process.exitCode() != 0)
            qFatal("cannot generate %s", qPrintable(path));
        clips.append(path);
    }
    return clips;
}

double timeHashes(const QStringList &clips, const PHashManager::MediaTools &tools)
{
    QElapsedTimer timer;
    timer.start();
    const int fingerprints = QtConcurrent::run([&] {
        int made = 0;
        for (const QString &clip : clips)
            made += PHashManager::computeHashes(clip, tools) ? 1 : 0;
        return made;
    }).result();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (fingerprints != clips.size())
        qFatal("only %d of %lld clips fingerprinted", fingerprints, static_cast<long long>(clips.size()));
    return seconds;
}

double timeBare(const QStringList &clips, const PHashManager::MediaTools &tools)
{
    const QString script = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/phash_bare.sh");
    QElapsedTimer timer;
    timer.start();
    QProcess bash;
    bash.start(QStringLiteral("/bin/bash"), QStringList{script, tools.ffprobe, tools.ffmpeg} + clips);
    bash.waitForFinished(600000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (bash.exitCode() != 0)
        qFatal("the bare commands failed: %s", bash.readAllStandardError().constData());
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    const PHashManager::MediaTools tools = PHashManager::MediaTools::resolved();
    if (tools.ffmpeg.isEmpty() || !QFileInfo(tools.ffprobe).isExecutable())
        qFatal("no ffmpeg with ffprobe beside it");
    QTemporaryDir folder;
    const QStringList clips = generateClips(folder.path(), tools.ffmpeg);

    double bare = 1e9;
    double hashes = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const double b = timeBare(clips, tools);
        const double h = timeHashes(clips, tools);
        std::printf("round %d: bare %.2f s, computeHashes %.2f s\n", round + 1, b, h);
        bare = std::min(bare, b);
        hashes = std::min(hashes, h);
    }
    std::printf("%d clips of 10 s, best of %d rounds: bare commands %.2f s, computeHashes %.2f s = %.3f of "
                "bare (target <= 1.1)\n",
                kClips, rounds, bare, hashes, hashes / bare);
    return 0;
}
