// Reading a large FCPXML timeline: 60,000 asset clips over 3,000 assets, a connected clip on every
// tenth, read with FCPXMLTimelineParser and, on the same file in the same run, checked by
// `xmllint --noout` (libxml2). Target: the reader takes at most xmllint's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target FCPXMLReadBench
//   build/bench/FCPXMLReadBench
//
// Both figures are the best of several passes: the reader's in this process, xmllint's over
// fresh processes (its process start, a millisecond or two, is part of its figure).

#include "timeline/FCPXMLTimelineParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFiles = 3000;
constexpr int kClipItems = 60000;
constexpr int kPasses = 5;

// An export as the editor writes it (1.10): formats and assets among the resources, the assets'
// files in media-rep children, the clips on one spine with their audio roles and connected clips.
QByteArray generateTimeline()
{
    QByteArray xml;
    xml.reserve(24 << 20);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.10\">\n"
           "  <resources>\n    <format id=\"r0\" name=\"FFVideoFormat1080p2398\" frameDuration=\"1001/24000s\" "
           "width=\"1920\" height=\"1080\"/>\n";
    for (int file = 0; file < kFiles; ++file) {
        const QByteArray n = QByteArray::number(file);
        xml += "    <asset id=\"a" + n + "\" name=\"@creator" + QByteArray::number(file % 211) + " - Harbour at dusk, take " + n
               + " [abcDEF" + QByteArray::number(10000 + file) + "].mp4\" start=\"0s\" duration=\"1201200/24000s\" "
               "hasVideo=\"1\" format=\"r0\" hasAudio=\"1\" audioSources=\"1\" audioChannels=\"2\">\n"
               "      <media-rep kind=\"original-media\" src=\"file:///Volumes/Footage%20Drive/Project/clip%20" + n
               + ".mp4\"/>\n    </asset>\n";
    }
    xml += "  </resources>\n  <library>\n    <event name=\"Feature\">\n      <project name=\"Feature Cut v12\">\n"
           "        <sequence format=\"r0\" duration=\"3003000000/24000s\" tcStart=\"0s\">\n          <spine>\n";
    for (int item = 0; item < kClipItems; ++item) {
        const int file = (item * 7919) % kFiles;
        const QByteArray offset = QByteArray::number(qint64(item) * 50050) + "/24000s";
        xml += "            <asset-clip ref=\"a" + QByteArray::number(file) + "\" offset=\"" + offset
               + "\" name=\"take\" start=\"" + QByteArray::number(item % 500) + "s\" duration=\"48048/24000s\" "
               "format=\"r0\" tcFormat=\"NDF\" audioRole=\"dialogue\">\n"
               "              <adjust-volume amount=\"-6dB\"/>\n";
        if (item % 10 == 0) {
            xml += "              <asset-clip ref=\"a" + QByteArray::number((file + 1) % kFiles) + "\" lane=\"1\" offset=\""
                   + offset + "\" duration=\"24024/24000s\" audioRole=\"music\"/>\n";
        }
        xml += "            </asset-clip>\n";
    }
    xml += "          </spine>\n        </sequence>\n      </project>\n    </event>\n  </library>\n</fcpxml>\n";
    return xml;
}

double bestSeconds(const std::function<void()> &run)
{
    double best = 1e9;
    for (int i = 0; i < kPasses; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("feature.fcpxml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(generateTimeline()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    file.close();

    benchmark::RegisterBenchmark("FCPXMLTimelineParser::parse/60k", [&path](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(FCPXMLTimelineParser(path).parse());
    })->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    TimelineParseResult parsed;
    const double reader = bestSeconds([&] { parsed = FCPXMLTimelineParser(path).parse(); });
    qsizetype usages = 0;
    for (const QList<FrameRange> &ranges : std::as_const(parsed.clipUsages))
        usages += ranges.size();
    const double xmllint = bestSeconds([&] {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        if (!lint.waitForFinished(120000) || lint.exitCode() != 0)
            qFatal("xmllint failed: is libxml2-utils installed?");
    });
    std::printf("\n%.1f MB, %lld files, %lld clip uses, %lld fps\n", QFileInfo(path).size() / 1048576.0,
                qint64(parsed.files.size()), qint64(usages), qint64(parsed.fps));
    std::printf("FCPXMLTimelineParser, best of %d: %.3f s\n", kPasses, reader);
    std::printf("xmllint --noout, best of %d: %.3f s\n", kPasses, xmllint);
    std::printf("ratio: %.2f of xmllint (target <= 1.00)\n", reader / xmllint);
    return 0;
}
