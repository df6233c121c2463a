// The source report's analysis of a 30-clip timeline whose files are in the library, beside the
// same timeline's read alone and one metadata read of each of its files (the media processor's
// dump, the read that the embedded-tag rule makes). The files carry their provenance tags and no
// video id in their names, as files renamed in an editor's project folder do, so every one goes
// past the name rules to its tag. Target: the whole analysis within 2x the metadata read.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target TimelineAnalysisBench
//   build/bench/TimelineAnalysisBench
//
// Each figure is the best of several passes; the background hash learning an analysis queues is
// waited for between passes, outside the timings.

#include "BenchHome.h"
#include "BenchTiming.h"
#include "TaggedClips.h"

#include "core/base/Defaults.h"
#include "core/base/WorkPool.h"
#include "core/media/MetadataDump.h"
#include "core/records/Library.h"
#include "core/timeline/TimelineAnalysis.h"
#include "core/timeline/XMLTimelineParser.h"
#include "core/tools/BinaryManager.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kClips = 30;
constexpr int kPasses = 3;

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    Library library{*settings};
    const QString ffmpeg = BinaryManager::resolvedFFmpegPath();
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "no media processor found\n");
        return 1;
    }
    const std::optional<QStringList> made =
        makeTaggedClips(ffmpeg, home.filePath(QStringLiteral("library")), home.path(), kClips, QStringLiteral("benchClip"));
    if (!made)
        return 1;
    const QStringList files = *made;
    QString items;
    for (int n = 0; n < kClips; ++n)
        items += benchClipItem(n, n * 50, 50, files.at(n));
    const QString timeline = home.filePath(QStringLiteral("cut.xml"));
    if (!writeBenchTimeline(timeline, items))
        return 1;

    const double readAlone = bestSecondsOf(kPasses, [&] { XMLTimelineParser(timeline).parse(); });
    const double metadataOnce = bestSecondsOf(kPasses, [&] {
        for (const QString &file : files)
            MetadataDump::run(ffmpeg, file);
    });
    AnalysisContext context;
    context.logPath = library.log().csvPath();
    context.readers = TimelineAnalysis::builtInReaders();
    context.audioFileExts = {QStringLiteral("mp3"), QStringLiteral("wav")};
    context.services = IdentificationServices::live(library);
    int identified = 0;
    double analysis = 1e9;
    for (int pass = 0; pass < kPasses; ++pass) {
        analysis = std::min(analysis, bestSecondsOf(1, [&] {
                                const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(timeline, context);
                                identified = outcome.result ? int(outcome.result->sources.size()) : -1;
                            }));
        WorkPool::waitForDone();
    }
    std::printf("%d clips, %d sources identified\n", kClips, identified);
    std::printf("timeline read alone:          %8.2f ms\n", readAlone * 1e3);
    std::printf("metadata of every file once:  %8.2f ms\n", metadataOnce * 1e3);
    std::printf("whole analysis:               %8.2f ms (%.2fx the metadata read; target 2x)\n", analysis * 1e3,
                analysis / metadataOnce);
    return identified == kClips ? 0 : 1;
}
