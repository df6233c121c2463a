// The batch scan's embedded-address step over a folder of short videos: every file is one run of
// the media processor's metadata dump. Side by side in one run: the same dump command run bare
// through xargs, once one file after another and once with as many at a time as the machine has
// cores. The step should take about as long as the bare parallel run (its own overhead is the
// difference) and far less than the bare sequential one.
//
//   cmake --build build-bench --target EmbeddedSourceReadBench
//   build-bench/bench/EmbeddedSourceReadBench [FILES [PASSES]]

#include "core/base/Defaults.h"
#include "core/adoption/BatchAdoptModel.h"
#include "core/base/Endpoints.h"
#include "core/media/MetadataDump.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"

#include "BenchHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One short clip carrying a provenance tag, copied `count` times into `folder`.
QStringList makeClips(const QString &ffmpeg, const QString &folder, int count)
{
    QDir().mkpath(folder);
    const QString first = folder + QStringLiteral("/clip 0.mp4");
    QProcess::execute(ffmpeg, {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("testsrc=size=160x120:rate=10"), QStringLiteral("-t"), QStringLiteral("1"),
                               QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-metadata"),
                               QStringLiteral("comment=crvt-src:https://www.youtube.com/watch?v=aB3dE5fG7hJ"),
                               QStringLiteral("-y"), first});
    QStringList files{first};
    for (int i = 1; i < count; ++i) {
        const QString copy = folder + QStringLiteral("/clip %1.mp4").arg(i);
        QFile::copy(first, copy);
        files << copy;
    }
    return files;
}

QList<BatchItem> itemsFor(const QStringList &files)
{
    QList<BatchItem> items;
    for (const QString &file : files) {
        BatchItem item;
        item.url = file;
        item.filename = QFileInfo(file).fileName();
        items << item;
    }
    return items;
}

double stepMs(Library &library, const QStringList &files)
{
    BatchAdoptModel model(files, library);
    model.installItems(itemsFor(files));
    QElapsedTimer timer;
    timer.start();
    QFuture<bool> step = model.recoverYouTubeIdsFromEmbeddedMetadata();
    while (!step.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!step.result())
        std::fprintf(stderr, "the step found no address\n");
    return ms;
}

// The dump's own command line for every file, started by xargs `jobs` at a time.
double bareMs(const QString &ffmpeg, const QString &list, int jobs)
{
    QStringList arguments{QStringLiteral("-a"), list, QStringLiteral("-d"), QStringLiteral("\n"), QStringLiteral("-P"),
                          QString::number(jobs), QStringLiteral("-I{}"), ffmpeg};
    arguments << MetadataDump::arguments(QStringLiteral("{}"));
    QProcess xargs;
    xargs.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    xargs.start(QStringLiteral("xargs"), arguments);
    xargs.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

double best(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    Endpoints::setOverride(Endpoint::Connectivity, QUrl(QStringLiteral("http://127.0.0.1:9/")));
    const int count = argc >= 2 ? std::max(1, atoi(argv[1])) : 400;
    const int passes = argc >= 3 ? std::max(1, atoi(argv[2])) : 3;
    const QString ffmpeg = BinaryManager::resolvedFFmpegPath();
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "no media processor installed\n");
        return 1;
    }
    const QStringList files = makeClips(ffmpeg, home.filePath(QStringLiteral("in")), count);
    const QString list = home.filePath(QStringLiteral("files.txt"));
    QFile listFile(list);
    if (!listFile.open(QIODevice::WriteOnly))
        return 1;
    listFile.write(files.join(u'\n').toUtf8());
    listFile.close();

    Library library{*settings};
    const int cores = QThread::idealThreadCount();
    std::vector<double> step, parallel, sequential;
    for (int pass = 0; pass < passes; ++pass) {
        step.push_back(stepMs(library, files));
        parallel.push_back(bareMs(ffmpeg, list, cores));
        sequential.push_back(bareMs(ffmpeg, list, 1));
    }
    std::printf("%d videos, %d cores, best of %d passes (wall-clock time of the whole step)\n", count, cores, passes);
    std::printf("  embedded-address step:               %9.1f ms (%.2f ms a file)\n", best(step), best(step) / count);
    std::printf("  bare dumps, %2d at a time (xargs -P): %9.1f ms (step / bare: %.2f)\n", cores, best(parallel),
                best(step) / best(parallel));
    std::printf("  bare dumps, one after another:       %9.1f ms (speed-up of the step: %.1fx)\n", best(sequential),
                best(sequential) / best(step));
    return 0;
}
