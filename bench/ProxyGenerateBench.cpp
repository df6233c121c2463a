// One editing proxy of a generated 60-second 1080p clip, made by the proxy generator with a
// progress handler (the child's both streams read and its reports parsed while it runs), side by
// side with the same media-processor command run bare, its output thrown away. Alternating runs,
// each timed on its own, so that other work on the machine falls on both. Target: the generator
// takes at most 1.05 times the bare command's time.

#include "core/history/ProxyArguments.h"
#include "core/history/ProxyQueueManager.h"
#include "core/tools/BinaryManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using ProxyQueueManager::Format;

namespace {

// Makes the source clip from the media processor's own test picture and a 440 Hz tone, so no media
// file has to be supplied. The wait has no time limit, and false comes back when the process does
// not start or ends with a non-zero code.
bool makeClip(const QString &ffmpeg, const QString &path)
{
    QProcess process;
    process.start(ffmpeg, {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=60"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:duration=60"), QStringLiteral("-c:v"),
                           QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                           QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"),
                           QStringLiteral("-y"), path});
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

// Times one proxy from the call to generate until the watcher reports its future finished, so the
// generator's own preparation counts as well as the encoding. The progress handler adds to the
// caller's counter, which therefore grows over all runs.
double generatorSeconds(const QString &clip, const QString &library, Format format, qsizetype *reports)
{
    QElapsedTimer timer;
    timer.start();
    QFutureWatcher<std::optional<QString>> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<std::optional<QString>>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(ProxyQueueManager::generate(clip, library, QStringLiteral("draft"), format, {},
                                                  [reports](double) { ++*reports; }, [](ProcessRunner *) {}));
    // A quit that comes before exec has no effect, so the loop is entered only while the watcher
    // is still unfinished; otherwise it could wait for a signal already sent.
    if (!watcher.isFinished())
        loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!watcher.result())
        std::fprintf(stderr, "the generator made no proxy\n");
    return seconds;
}

double bareSeconds(const QString &ffmpeg, const QStringList &arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    // With both streams sent to the null device, this process has no pipes to read and parse,
    // which is the work the generator's side is measured for.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(ffmpeg, arguments);
    const bool done = process.waitForFinished(-1) && process.exitCode() == 0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!done)
        std::fprintf(stderr, "the bare command failed\n");
    return seconds;
}

// Takes a copy, so sorting leaves the caller's run order alone. The list must not be empty. Three
// values 3, 1, 2 give 2, the middle one once sorted; four values 1, 2, 3, 4 give 2.5, the mean of
// the two in the middle.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least one run is made, even for 0 or an argument that is no number (atoi gives 0),
    // because the medians and minima below need a value.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString ffmpeg = BinaryManager::resolvedFFmpegPath();
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "no media processor installed\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("library"));
    // Creates the library folder along the way, which must exist before the clip can be written
    // into it.
    QDir().mkpath(library + QStringLiteral("/_proxies"));
    const QString clip = library + QStringLiteral("/Clip.mp4");
    if (!makeClip(ffmpeg, clip)) {
        std::fprintf(stderr, "the clip could not be made\n");
        return 1;
    }

    const Format format = Format::VideoLow;
    const auto encoder =
        ProxyArguments::preferredVideoEncoder(ProxyQueueManager::availableVideoEncoders(ffmpeg));
    if (!encoder) {
        std::fprintf(stderr, "no video encoder\n");
        return 1;
    }
    // Lies beside the library folder, not in it, so the bare command's output stays apart from the
    // generator's.
    const QString bareOutput = dir.filePath(QStringLiteral("bare.mp4"));
    const QStringList arguments = ProxyArguments::arguments(clip, bareOutput, format, *encoder, true);
    std::printf("proxy of a 60 s 1920x1080 clip, %s, encoder %s, %d runs each, alternating\n",
                qPrintable(ProxyQueueManager::formatText(format)), qPrintable(*encoder), runs);
    std::printf("%-5s %12s %12s %8s\n", "run", "generator s", "bare s", "ratio");
    std::vector<double> generator, bare;
    qsizetype reports = 0;
    for (int run = 0; run < runs; ++run) {
        // Which one goes first alternates too, so a warm cache favours neither.
        double g = 0, b = 0;
        // Runs 0, 2 and 4 start with the generator, 1 and 3 with the bare command.
        if (run % 2 == 0) {
            g = generatorSeconds(clip, library, format, &reports);
            b = bareSeconds(ffmpeg, arguments);
        } else {
            b = bareSeconds(ffmpeg, arguments);
            g = generatorSeconds(clip, library, format, &reports);
        }
        generator.push_back(g);
        bare.push_back(b);
        std::printf("%-5d %12.3f %12.3f %8.3f\n", run + 1, g, b, g / b);
        // Output to a pipe or file is buffered, so without the flush the rows would not appear as
        // each run ends.
        std::fflush(stdout);
    }
    // The summary ratios divide one side's median or best by the other's. The two figures may come
    // from different runs, so a ratio here need not match one in the rows above.
    const double gm = median(generator);
    const double bm = median(bare);
    const double gb = *std::min_element(generator.begin(), generator.end());
    const double bb = *std::min_element(bare.begin(), bare.end());
    std::printf("median %11.3f %12.3f %8.3f\n", gm, bm, gm / bm);
    std::printf("best   %11.3f %12.3f %8.3f\n", gb, bb, gb / bb);
    // The counter holds the reports of all runs together, hence the division. The exit code says
    // only that the benchmark ran; the ratio is printed and not checked against the target.
    std::printf("progress reports handled: %lld (%.1f per run)\n", (long long)reports, double(reports) / runs);
    return 0;
}
