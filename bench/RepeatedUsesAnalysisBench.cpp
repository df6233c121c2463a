// The source report's analysis of a timeline that uses 4 files 20,000 times, each use listed as
// an entry of its own (as exports that repeat a clip's file under every use write it), beside one
// metadata read of each of the 4 files (the media processor's dump, the read that the
// embedded-tag rule makes). The files carry their provenance tags and no video id in their names,
// so every entry goes past the name rules to its tag. Every pass starts as a new process would,
// with no file read before. Target: the whole analysis within 2x the 4 reads.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target RepeatedUsesAnalysisBench
//   build/bench/RepeatedUsesAnalysisBench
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
#include "core/timeline/IdentificationServices.h"
#include "core/timeline/TimelineAnalysis.h"
#include "core/tools/BinaryManager.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFiles = 4;
constexpr int kUses = 20000;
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
        makeTaggedClips(ffmpeg, home.filePath(QStringLiteral("library")), home.path(), kFiles, QStringLiteral("benchUses"));
    if (!made)
        return 1;
    const QStringList files = *made;
    // Every use an entry of its own, naming its file again.
    QString items;
    for (int use = 0; use < kUses; ++use)
        items += benchClipItem(use, use * 5, 5, files.at(use % kFiles));
    const QString timeline = home.filePath(QStringLiteral("cut.xml"));
    if (!writeBenchTimeline(timeline, items))
        return 1;

    const double metadataOnce = bestSecondsOf(kPasses, [&] {
        for (const QString &file : files)
            MetadataDump::run(ffmpeg, file);
    });
    AnalysisContext context;
    context.logPath = library.log().csvPath();
    context.readers = TimelineAnalysis::builtInReaders();
    context.audioFileExts = {QStringLiteral("mp3"), QStringLiteral("wav")};
    context.services = IdentificationServices::live(library);
    QSet<QString> identified;
    double analysis = 1e9;
    for (int pass = 0; pass < kPasses; ++pass) {
        IdentificationServices::forgetEarlierReads();
        analysis = std::min(analysis, bestSecondsOf(1, [&] {
                                const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(timeline, context);
                                identified.clear();
                                if (outcome.result)
                                    for (const MatchedSource &source : outcome.result->sources)
                                        identified.insert(source.videoId);
                            }));
        WorkPool::waitForDone();
    }
    // A later run of the unchanged files reads none of them again.
    const double again = bestSecondsOf(kPasses, [&] { TimelineAnalysis::analyzeFile(timeline, context); });
    WorkPool::waitForDone();
    std::printf("%d uses of %d files, %lld sources identified\n", kUses, kFiles, static_cast<long long>(identified.size()));
    std::printf("metadata of the %d files once:  %8.2f ms\n", kFiles, metadataOnce * 1e3);
    std::printf("whole analysis, first run:     %8.2f ms (%.2fx the metadata read; target 2x)\n", analysis * 1e3,
                analysis / metadataOnce);
    std::printf("whole analysis, files unchanged: %6.2f ms\n", again * 1e3);
    return identified.size() == kFiles ? 0 : 1;
}
