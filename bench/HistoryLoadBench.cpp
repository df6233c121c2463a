// Loading a 100,000-row download log: the history entries, readEntries and the timeline analysis's
// log index, timed beside Python's csv module reading the same file in the same run. Targets: each load takes at most a quarter of
// Python's time, and a process that loads the 100,000 entries stays under 150 MB.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target HistoryLoadBench
//   build/bench/HistoryLoadBench
//
// The target ratio is taken in this process: the best of several passes, against the best of
// several Python processes, so that other work on the machine distorts it less. A first load in a
// fresh process is printed beside it with its page faults: there, touching fresh memory for the
// first time can cost as much as the parsing (Python pays for its own memory the same way).
// Memory is measured in that fresh process, which does nothing but load, so neither the
// generator nor this process's other results are counted.

#include "BenchLog.h"

#include "base/Defaults.h"
#include "records/CSVLogger.h"
#include "records/HistoryEntries.h"
#include "timeline/LogIndex.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr int kRows = 100000;
constexpr int kPasses = 5;
constexpr int kFreshRuns = 3;
constexpr char kFreshFlag[] = "--fresh-load";

double megabytes(long kilobytes)
{
    return kilobytes / 1024.0;
}

// A figure of /proc/self/status in kilobytes: "VmRSS" (resident now) or "VmHWM" (the peak).
// getrusage's peak would not do: across fork and exec it keeps the parent's.
long statusKilobytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

void useLibraryIn(const QString &home)
{
    Defaults::shared().useFile(home + QStringLiteral("/Corvantis.conf"));
    Defaults::shared().setDownloadFolderPath(home + QStringLiteral("/library"));
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The fresh process: loads once, keeps the result, and prints its peak, what it holds and what it
// held before the load (kilobytes), the number of results, and the seconds and page faults of the
// load.
int measureFreshLoad(const QString &which)
{
    const long idle = statusKilobytes("VmRSS");
    const long faultsBefore = minorFaults();
    QList<HistoryEntry> entries;
    QList<QStringList> rows;
    QElapsedTimer timer;
    timer.start();
    if (which == QLatin1String("loadEntries"))
        entries = HistoryEntries::loadEntries();
    else
        rows = CSVLogger::readEntries();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const long faults = minorFaults() - faultsBefore;
    std::printf("%ld %ld %ld %lld %.4f %ld\n", statusKilobytes("VmHWM"), statusKilobytes("VmRSS"), idle,
                qint64(entries.size() + rows.size()), seconds, faults);
    return 0;
}

struct FreshLoad
{
    long peak = 0; // kilobytes, the largest of the runs
    long held = 0;
    long idle = 0;
    qint64 results = 0;
    double seconds = 1e9; // the best of the runs
    long faults = 0;
};

FreshLoad freshLoad(const QString &which, const QString &home)
{
    FreshLoad best;
    for (int i = 0; i < kFreshRuns; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFreshFlag), which, home});
        child.waitForFinished(120000);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 6)
            qFatal("%s: the fresh process gave no figures", qPrintable(which));
        best.peak = std::max(best.peak, figures.at(0).toLong());
        best.held = std::max(best.held, figures.at(1).toLong());
        best.idle = figures.at(2).toLong();
        best.results = figures.at(3).toLongLong();
        if (figures.at(4).toDouble() < best.seconds) {
            best.seconds = figures.at(4).toDouble();
            best.faults = figures.at(5).toLong();
        }
    }
    return best;
}

double bestSeconds(int passes, const std::function<void()> &run)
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

struct PythonRead
{
    double seconds = 1e9; // the best of the runs
    long faults = 0;
};

PythonRead pythonRead(const QString &path)
{
    const QString script = QStringLiteral(
        "import csv,resource,sys,time\n"
        "f0=resource.getrusage(resource.RUSAGE_SELF).ru_minflt\n"
        "t=time.perf_counter()\n"
        "with open(sys.argv[1],newline='',encoding='utf-8') as f:\n"
        "    rows=list(csv.reader(f))\n"
        "print(time.perf_counter()-t, resource.getrusage(resource.RUSAGE_SELF).ru_minflt-f0)\n");
    PythonRead best;
    for (int i = 0; i < kFreshRuns; ++i) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
        python.waitForFinished(120000);
        const QList<QByteArray> figures = python.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() == 2 && figures.at(0).toDouble() < best.seconds)
            best = {figures.at(0).toDouble(), figures.at(1).toLong()};
    }
    return best;
}

void report(const char *name, double inProcess, const FreshLoad &fresh, const PythonRead &python,
            bool memoryTarget)
{
    std::printf("%s: %lld results\n", name, fresh.results);
    std::printf("  in this process, best of %d: %.3f s = %.2f of python (target <= 0.25)\n", kPasses,
                inProcess, inProcess / python.seconds);
    std::printf("  first load in a fresh process, best of %d: %.3f s = %.2f of python, %.1fk page faults\n",
                kFreshRuns, fresh.seconds, fresh.seconds / python.seconds, fresh.faults / 1000.0);
    std::printf("  memory of that process: peak %.1f MB, held %.1f MB, %.1f MB over the idle process%s\n",
                megabytes(fresh.peak), megabytes(fresh.held), megabytes(fresh.held - fresh.idle),
                memoryTarget ? " (target: peak < 150 MB)" : "");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], kFreshFlag) == 0) {
        QCoreApplication app(argc, argv);
        useLibraryIn(QString::fromLocal8Bit(argv[3]));
        return measureFreshLoad(QString::fromLatin1(argv[2]));
    }

    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    useLibraryIn(home.path());
    writeBenchLog(CSVLogger::csvPath(), kRows);

    benchmark::RegisterBenchmark("HistoryEntries::loadEntries/100k", [](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(HistoryEntries::loadEntries());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CSVLogger::readEntries/100k", [](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(CSVLogger::readEntries());
    })->Unit(benchmark::kMillisecond);
    AnalysisContext analysis;
    analysis.logPath = CSVLogger::csvPath();
    benchmark::RegisterBenchmark("TimelineAnalysis::loadHistory/100k", [&analysis](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(TimelineAnalysis::loadHistory(analysis));
    })->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const double history = bestSeconds(kPasses, [] { benchmark::DoNotOptimize(HistoryEntries::loadEntries()); });
    const double read = bestSeconds(kPasses, [] { benchmark::DoNotOptimize(CSVLogger::readEntries()); });
    const PythonRead python = pythonRead(CSVLogger::csvPath());
    std::printf("\n%d rows, %.1f MB\n", kRows, QFileInfo(CSVLogger::csvPath()).size() / 1048576.0);
    std::printf("python csv, best of %d fresh processes: %.3f s, %.1fk page faults\n", kFreshRuns,
                python.seconds, python.faults / 1000.0);
    report("loadEntries", history, freshLoad(QStringLiteral("loadEntries"), home.path()), python, true);
    report("readEntries", read, freshLoad(QStringLiteral("readEntries"), home.path()), python, false);
    const double index = bestSeconds(kPasses, [&analysis] { benchmark::DoNotOptimize(TimelineAnalysis::loadHistory(analysis)); });
    std::printf("loadHistory: in this process, best of %d: %.3f s = %.2f of python (target <= 0.25)\n", kPasses,
                index, index / python.seconds);
    return 0;
}
