#pragma once

// What the timeline reading benchmarks share: the document written into a temporary folder, the
// reader timed in this process beside `xmllint --noout` over fresh processes on the same file,
// both as the best of several passes, and the figures printed with their ratio.

#include "core/timeline/TimelineParseResult.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>

inline double bestSecondsOf(int passes, const std::function<void()> &run)
{
    double best = 1e9;
    for (int i = 0; i < passes; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// Writes `document` as `fileName`, registers the reader as a Google benchmark, runs it, then
// prints the reader's and xmllint's best times. `read` reads the file at the path it is given.
inline int compareReaderWithXmllint(int argc, char **argv, const char *readerName, const QString &fileName,
                                    const QByteArray &document,
                                    const std::function<TimelineParseResult(const QString &)> &read)
{
    constexpr int passes = 5;
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) < 0)
        qFatal("cannot write %s", qPrintable(path));
    file.close();

    benchmark::RegisterBenchmark((QByteArray(readerName) + "::parse/60k").constData(), [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(read(path));
    })->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    TimelineParseResult parsed;
    const double reader = bestSecondsOf(passes, [&] { parsed = read(path); });
    qsizetype usages = 0;
    for (const QList<FrameRange> &ranges : std::as_const(parsed.clipUsages))
        usages += ranges.size();
    const double xmllint = bestSecondsOf(passes, [&] {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        if (!lint.waitForFinished(120000) || lint.exitCode() != 0)
            qFatal("xmllint failed: is libxml2-utils installed?");
    });
    std::printf("\n%.1f MB, %lld files, %lld clip uses, %lld fps\n", QFileInfo(path).size() / 1048576.0,
                qint64(parsed.files.size()), qint64(usages), qint64(parsed.fps));
    std::printf("%s, best of %d: %.3f s\n", readerName, passes, reader);
    std::printf("xmllint --noout, best of %d: %.3f s\n", passes, xmllint);
    std::printf("ratio: %.2f of xmllint (target <= 1.00)\n", reader / xmllint);
    return 0;
}
