// The launch's pass that finds the logged files the fingerprint index lacks
// (PHashIndexTasks::indexMissingHashes) over the log of BenchLog.h (100,000 rows by default,
// CORVANTIS_BENCH_ROWS sets another count), with a tenth of the logged files in the library folder
// and every one of them already fingerprinted, so that the pass reads, looks and stores nothing:
// what every launch of a library that is up to date pays. It runs on a worker beside the window's
// first work, so the figures are its time and its peak memory above what the process held before
// it, beside a plain pass over the log's rows (LoggedIndex::forEachRow) as the anchor. Target: the
// peak within the bound for the whole process, the log's size plus 150 MB, and the time
// within twice the plain pass.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target LaunchIndexingBench
//   build/bench/LaunchIndexingBench [RUNS]
//   build/bench/LaunchIndexingBench --child indexing|rows HOME   (one side alone)
//
// Each side runs in a new process of its own, the two alternating; medians and spreads of all runs.

#include "BenchFigures.h"
#include "BenchHome.h"
#include "BenchLog.h"

#include "core/base/Defaults.h"
#include "core/media/LoggedIndex.h"
#include "core/media/PHashIndex.h"
#include "core/media/PHashIndexFile.h"
#include "core/media/PHashIndexTasks.h"
#include "core/records/Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int kRows = benchRows(100000);
constexpr int kDefaultRuns = 5;
constexpr int kFileEvery = 10;
constexpr char kChildFlag[] = "--child";

// The child: one pass, then its seconds and its peak above what it held before (kilobytes).
int measureInChild(Defaults &settings, const QString &which)
{
    Library library{settings};
    const long before = statusKilobytes("VmRSS");
    if (!resetPeakMemory())
        qFatal("the peak cannot be measured here");
    QElapsedTimer timer;
    timer.start();
    qint64 rows = 0;
    if (which == QLatin1String("indexing")) {
        PHashIndexTasks::indexMissingHashes(library);
    } else {
        LoggedIndex::forEachRow(library.logPath(), [&rows](const LoggedIndex::Fields &) { ++rows; });
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%.5f %ld %lld\n", seconds, statusKilobytes("VmHWM") - before, rows);
    return 0;
}

struct Sample
{
    double seconds = 0;
    double peakMB = 0;
};

Sample runChild(const QString &which, const QString &home)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), which, home});
    child.waitForFinished(600000);
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 3)
        qFatal("the %s pass gave no figures", qPrintable(which));
    return {figures.at(0).toDouble(), figures.at(1).toLong() / 1024.0};
}

// A tenth of the logged files in the folder (empty), and every row that names one of them (the
// log names some files again, under other ids) already in the index under its id.
int prepareLibrary(Library &library)
{
    const QDir folder(library.folder());
    QSet<QByteArray> made;
    qint64 row = 0;
    LoggedIndex::forEachRow(library.logPath(), [&](const LoggedIndex::Fields &fields) {
        if (row++ % kFileEvery != 0 || fields.filenames.isEmpty())
            return;
        QFile file(folder.filePath(QString::fromUtf8(fields.filenames.first())));
        if (file.open(QIODevice::WriteOnly))
            made.insert(fields.filenames.first().toByteArray());
    });
    PHashIndex::Index index{{PHashIndex::versionKey, PHashIndex::currentVersion}};
    LoggedIndex::forEachRow(library.logPath(), [&](const LoggedIndex::Fields &fields) {
        if (!fields.filenames.isEmpty() && !fields.videoIds.isEmpty() && made.contains(fields.filenames.first().toByteArray()))
            index.insert(QString::fromUtf8(fields.videoIds.first()), QStringLiteral("2000|00000000000000ff000000000000ff00"));
    });
    if (!PHashIndex::detail::writeIndexFile(PHashIndex::indexPathIn(library.folder()), index))
        qFatal("cannot write the index");
    return int(made.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        const std::unique_ptr<Defaults> settings = useBenchLibraryIn(QString::fromLocal8Bit(argv[3]));
        return measureInChild(*settings, QString::fromLatin1(argv[2]));
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    BenchHome home;
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    Library library{*settings};
    QDir().mkpath(library.folder());
    writeBenchLog(library.logPath(), kRows);
    const int files = prepareLibrary(library);
    const double logMB = QFileInfo(library.logPath()).size() / 1048576.0;
    std::printf("%d rows, %.1f MB log, %d logged files in the folder, all fingerprinted\n", kRows, logMB, files);

    std::vector<double> seconds[2];
    std::vector<double> peaks[2];
    const char *names[2] = {"indexing", "rows"};
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < 2; ++k) {
            const int side = (k + run) % 2;
            const Sample sample = runChild(QString::fromLatin1(names[side]), home.path());
            seconds[side].push_back(sample.seconds);
            peaks[side].push_back(sample.peakMB);
        }
    }
    for (int side = 0; side < 2; ++side) {
        const auto [fastest, slowest] = std::minmax_element(seconds[side].cbegin(), seconds[side].cend());
        std::printf("  %-34s median %7.3f s  spread %.3f-%.3f   peak above start %7.1f MB\n",
                    side == 0 ? "launch indexing (nothing to do)" : "anchor: a plain pass over the rows",
                    median(seconds[side]), *fastest, *slowest, median(peaks[side]));
    }
    std::printf("  time ratio %.2f (target <= 2); peak %.1f MB against the bound of the log + 150 MB, %.1f MB\n",
                median(seconds[0]) / median(seconds[1]), median(peaks[0]), logMB + 150);
    return 0;
}
