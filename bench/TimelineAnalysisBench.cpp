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

#include "core/media/MetadataDump.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/timeline/TimelineAnalysis.h"
#include "core/timeline/XMLTimelineParser.h"
#include "core/tools/BinaryManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThreadPool>

#include <cstdio>

namespace {

constexpr int kClips = 30;
constexpr int kPasses = 3;

bool runFFmpeg(const QString &ffmpeg, const QStringList &arguments)
{
    QProcess process;
    process.start(ffmpeg, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString videoId(int n)
{
    return QStringLiteral("benchClip%1").arg(n, 2, 10, QLatin1Char('0')); // 11 characters
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    home.useLibrary();
    const QString ffmpeg = BinaryManager::resolvedFFmpegPath();
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "no media processor found\n");
        return 1;
    }
    const QString library = home.filePath(QStringLiteral("library"));
    QDir().mkpath(library);
    const QString master = home.filePath(QStringLiteral("master.mp4"));
    if (!runFFmpeg(ffmpeg, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc=size=640x360:rate=25:duration=10"), QStringLiteral("-pix_fmt"),
                            QStringLiteral("yuv420p"), master})) {
        std::fprintf(stderr, "could not make the clip\n");
        return 1;
    }
    QByteArray log = "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
    QString items;
    QStringList files;
    for (int n = 0; n < kClips; ++n) {
        const QString name = QStringLiteral("harbour take %1.mp4").arg(n);
        const QString path = library + u'/' + name;
        const QString url = QStringLiteral("https://www.youtube.com/watch?v=") + videoId(n);
        // Logged under another name: the file was renamed after its download.
        log += QStringLiteral("2024-03-01 10:00,maker,Maker,Take %1,%2,20240301,%3,\"@maker - Take %1 [%3].mp4\",bench,\n")
                   .arg(n)
                   .arg(url, videoId(n))
                   .toUtf8();
        if (!runFFmpeg(ffmpeg, {QStringLiteral("-i"), master, QStringLiteral("-c"), QStringLiteral("copy"),
                                QStringLiteral("-metadata"), QStringLiteral("comment=crvt-src:") + url, path})) {
            std::fprintf(stderr, "could not tag a copy\n");
            return 1;
        }
        files << path;
        items += QStringLiteral("<clipitem id=\"c%1\"><name>take</name><start>%2</start><end>%3</end><in>0</in><out>50</out>"
                                "<file id=\"f%1\"><name>%4</name><pathurl>file://localhost%5</pathurl></file></clipitem>\n")
                     .arg(n)
                     .arg(n * 50)
                     .arg(n * 50 + 50)
                     .arg(name, QString(path).replace(u' ', QStringLiteral("%20")));
    }
    QFile logFile(Library::current().log().csvPath());
    QDir().mkpath(QFileInfo(logFile).absolutePath());
    if (!logFile.open(QIODevice::WriteOnly) || logFile.write(log) != log.size())
        return 1;
    logFile.close();
    const QString timeline = home.filePath(QStringLiteral("cut.xml"));
    QFile timelineFile(timeline);
    if (!timelineFile.open(QIODevice::WriteOnly))
        return 1;
    timelineFile.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmeml version=\"5\"><sequence><rate><timebase>25"
                        "</timebase></rate><media><video><track>\n" + items + "</track></video></media></sequence></xmeml>\n")
                           .toUtf8());
    timelineFile.close();

    const double readAlone = bestSecondsOf(kPasses, [&] { XMLTimelineParser(timeline).parse(); });
    const double metadataOnce = bestSecondsOf(kPasses, [&] {
        for (const QString &file : files)
            MetadataDump::run(ffmpeg, file);
    });
    AnalysisContext context;
    context.logPath = Library::current().log().csvPath();
    context.readers = TimelineAnalysis::builtInReaders();
    context.audioFileExts = {QStringLiteral("mp3"), QStringLiteral("wav")};
    context.services = IdentificationServices::live(Library::current());
    int identified = 0;
    double analysis = 1e9;
    for (int pass = 0; pass < kPasses; ++pass) {
        analysis = std::min(analysis, bestSecondsOf(1, [&] {
                                const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(timeline, context);
                                identified = outcome.result ? int(outcome.result->sources.size()) : -1;
                            }));
        QThreadPool::globalInstance()->waitForDone();
    }
    std::printf("%d clips, %d sources identified\n", kClips, identified);
    std::printf("timeline read alone:          %8.2f ms\n", readAlone * 1e3);
    std::printf("metadata of every file once:  %8.2f ms\n", metadataOnce * 1e3);
    std::printf("whole analysis:               %8.2f ms (%.2fx the metadata read; target 2x)\n", analysis * 1e3,
                analysis / metadataOnce);
    return identified == kClips ? 0 : 1;
}
