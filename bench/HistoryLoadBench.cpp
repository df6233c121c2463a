// Loading a 100,000-row download log into history entries (and readEntries, and the timeline
// analysis's log index), against Python's csv module building the same records from the same
// file, one dict per row (csv.DictReader). Targets: the first load in a fresh process at most a
// tenth of Python's first read in a fresh process; a later load in the same process at most a
// tenth of Python's later reads in its same process; the peak memory of the process that loads
// under 100 MB (Python's peak is printed beside it). And the history's load against reading the
// log's bytes in the same way, cold and warm: within five times.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target HistoryLoadBench
//   build/bench/HistoryLoadBench [RUNS] [bytes|loadEntries|readEntries|logIndex ...]
//   (the comparisons named, or all of them; "bytes": loadEntries, and the library's read with the
//   logged files, labels and file names, against reading the log's bytes)
//   build/bench/HistoryLoadBench --child WHICH HOME PASSES   (one side alone: also "libraryRead",
//   "newestRead", the newest rows read ahead of the whole log, and "loggedNames", the file names of
//   a whole read's entries made from its entries, as a read without them makes them)
//   build/bench/HistoryLoadBench --write-log PATH     (only writes the log, for other benchmarks)
//
// Fair by construction: cold is compared with cold (each side a new process that loads once) and
// warm with warm (each side a new process that loads 1 + kWarmPasses times and reports its later
// passes); the two sides alternate run by run, and which goes first alternates too. Medians and
// the spread of all runs are printed. The log is the one of BenchLog.h: thousands of distinct
// creators, labels and dates, so no cache of the reader is flattered by repetition.

#include "BenchFigures.h"
#include "BenchHome.h"
#include "BenchLog.h"

#include "core/base/Defaults.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/HistoryEntries.h"
#include "core/records/LoggedFiles.h"
#include "core/timeline/LogIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int kRows = benchRows(100000);
constexpr int kDefaultRuns = 7;
constexpr int kWarmPasses = 5;
constexpr char kChildFlag[] = "--child";

// The child: loads `passes` times, keeping each result until the next, and prints the number of
// results, its peak memory (kilobytes), the seconds of the first pass and the median seconds of
// the later ones.
int measureInChild(Defaults &settings, const QString &which, int passes)
{
    Library library{settings};
    std::vector<double> seconds;
    qint64 results = 0;
    for (int i = 0; i < passes; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (which == QLatin1String("loadEntries")) {
            const EntryStore entries = HistoryEntries::loadEntriesFrom(library.logPath());
            seconds.push_back(timer.nsecsElapsed() / 1e9);
            results = entries.size();
        } else if (which == QLatin1String("libraryRead")) {
            // The library's own first read: the entries with the logged files, labels and file
            // names beside.
            LoggedFiles logged;
            QSet<QString> labels;
            LoggedNames names;
            const EntryStore entries = HistoryEntries::loadEntriesFrom(library.logPath(), &logged, &labels, &names);
            seconds.push_back(timer.nsecsElapsed() / 1e9);
            results = entries.size();
        } else if (which == QLatin1String("loggedNames")) {
            // The file names of a whole read's entries, made from the entries (the library's read
            // gathers them as it reads): each pass over the same entries, read once before the first.
            static const EntryStore entries = HistoryEntries::loadEntriesFrom(library.logPath());
            timer.restart();
            const LoggedNames names = HistoryEntries::loggedNames(entries);
            seconds.push_back(timer.nsecsElapsed() / 1e9);
            results = entries.size();
        } else if (which == QLatin1String("newestRead")) {
            // The newest rows a window shows ahead of the whole read.
            const QString path = library.logPath();
            const EntryStore newest =
                HistoryEntries::loadNewestEntriesFrom(path, HistoryEntries::newestFirstBytes(QFileInfo(path).size()));
            seconds.push_back(timer.nsecsElapsed() / 1e9);
            results = newest.size();
        } else if (which == QLatin1String("logIndex")) {
            AnalysisContext analysis;
            analysis.logPath = library.log().csvPath();
            const auto index = TimelineAnalysis::loadHistory(analysis);
            seconds.push_back(timer.nsecsElapsed() / 1e9);
            results = index.size();
        } else if (which == QLatin1String("bytes")) {
            // The anchor: the log's bytes read through in blocks, as the readers take them.
            QFile file(library.logPath());
            if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                qFatal("cannot read the log");
            QByteArray block(256 * 1024, Qt::Uninitialized);
            qint64 got = 0;
            results = 0;
            while ((got = file.read(block.data(), block.size())) > 0)
                results += got;
            seconds.push_back(timer.nsecsElapsed() / 1e9);
        } else {
            const QList<LoggedRow> rows = library.log().readEntries();
            seconds.push_back(timer.nsecsElapsed() / 1e9);
            results = rows.size();
        }
    }
    const double later = passes > 1 ? median(std::vector<double>(seconds.begin() + 1, seconds.end())) : 0;
    std::printf("%lld %ld %.5f %.5f\n", results, statusKilobytes("VmHWM"), seconds.front(), later);
    return 0;
}

// What one process of either side reports.
struct Sample
{
    qint64 results = 0;
    double peakMB = 0;
    double firstSeconds = 0;
    double laterSeconds = 0;
};

Sample parse(const QByteArray &output, const char *side)
{
    const QList<QByteArray> figures = output.trimmed().split(' ');
    if (figures.size() != 4)
        qFatal("%s gave no figures: %s", side, output.constData());
    return {figures.at(0).toLongLong(), figures.at(1).toLong() / 1024.0, figures.at(2).toDouble(),
            figures.at(3).toDouble()};
}

Sample runCorvantis(const QString &which, const QString &home, int passes)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kChildFlag), which, home, QString::number(passes)});
    child.waitForFinished(300000);
    return parse(child.readAllStandardOutput(), "the loading process");
}

Sample runPython(const QString &path, int passes)
{
    // Builds the same records as the other side, one dict per row (its header's names as keys),
    // and holds only the pass's own, as the other side does: the previous pass's rows are let go
    // and collected before the timing, so the collector does not walk them during it.
    const QString script = QStringLiteral(
        "import csv,gc,statistics,sys,time\n"
        "def peak():\n"
        "    for line in open('/proc/self/status'):\n"
        "        if line.startswith('VmHWM:'): return int(line.split()[1])\n"
        "times=[]; rows=None; count=0\n"
        "for _ in range(int(sys.argv[2])):\n"
        "    rows=None; gc.collect()\n"
        "    t=time.perf_counter()\n"
        "    with open(sys.argv[1],newline='',encoding='utf-8') as f:\n"
        "        rows=list(csv.DictReader(f))\n"
        "    times.append(time.perf_counter()-t)\n"
        "    count=len(rows)\n"
        "later=statistics.median(times[1:]) if len(times)>1 else 0\n"
        "print(count, peak(), '%.5f'%times[0], '%.5f'%later)\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path, QString::number(passes)});
    python.waitForFinished(300000);
    return parse(python.readAllStandardOutput(), "python");
}

struct Series
{
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double med() const { return median(values); }
    double lo() const { return *std::min_element(values.begin(), values.end()); }
    double hi() const { return *std::max_element(values.begin(), values.end()); }
};

void line(const char *name, const Series &s, const char *unit, double scale)
{
    std::printf("  %-28s median %8.3f %s   spread %.3f-%.3f\n", name, s.med() * scale, unit, s.lo() * scale,
                s.hi() * scale);
}

void compare(const char *which, int runs, const QString &home, const QString &path)
{
    Series cold, coldPython, warm, warmPython, peak, peakPython;
    qint64 results = 0;
    for (int run = 0; run < runs; ++run) {
        const bool oursFirst = run % 2 == 0;
        Sample ours, theirs;
        const auto both = [&](int passes) {
            if (oursFirst) {
                ours = runCorvantis(QLatin1String(which), home, passes);
                theirs = runPython(path, passes);
            } else {
                theirs = runPython(path, passes);
                ours = runCorvantis(QLatin1String(which), home, passes);
            }
        };
        // Cold: one load in a new process each.
        both(1);
        cold.add(ours.firstSeconds);
        coldPython.add(theirs.firstSeconds);
        peak.add(ours.peakMB);
        peakPython.add(theirs.peakMB);
        results = ours.results;
        // Warm: the later passes of a process that loads several times.
        both(1 + kWarmPasses);
        warm.add(ours.laterSeconds);
        warmPython.add(theirs.laterSeconds);
    }
    std::printf("\n%s: %lld results, %d alternating runs of each\n", which, results, runs);
    std::printf(" cold (first load, new process)\n");
    line(which, cold, "s ", 1);
    line("python DictReader", coldPython, "s ", 1);
    std::printf("  ratio of medians %.2f (target <= 0.10)\n", cold.med() / coldPython.med());
    std::printf(" warm (later passes, same process, %d each)\n", kWarmPasses);
    line(which, warm, "s ", 1);
    line("python DictReader", warmPython, "s ", 1);
    std::printf("  ratio of medians %.2f (target <= 0.10)\n", warm.med() / warmPython.med());
    std::printf(" peak memory of the cold process\n");
    line(which, peak, "MB", 1);
    line("python DictReader", peakPython, "MB", 1);
    std::printf("  target: < 100 MB\n");
}

// The history's load against reading the log's bytes, each in processes of its own, alternating.
// Target: within five times. Beside it the library's own read (the load with the logged files and
// the labels), which is what a window waits for.
void againstBytes(int runs, const QString &home)
{
    Series cold, coldBytes, warm, warmBytes, coldLibrary, warmLibrary;
    for (int run = 0; run < runs; ++run) {
        const bool loadFirst = run % 2 == 0;
        for (const int passes : {1, 1 + kWarmPasses}) {
            Sample load, bytes, library;
            if (loadFirst) {
                load = runCorvantis(QStringLiteral("loadEntries"), home, passes);
                bytes = runCorvantis(QStringLiteral("bytes"), home, passes);
                library = runCorvantis(QStringLiteral("libraryRead"), home, passes);
            } else {
                library = runCorvantis(QStringLiteral("libraryRead"), home, passes);
                bytes = runCorvantis(QStringLiteral("bytes"), home, passes);
                load = runCorvantis(QStringLiteral("loadEntries"), home, passes);
            }
            if (passes == 1) {
                cold.add(load.firstSeconds);
                coldBytes.add(bytes.firstSeconds);
                coldLibrary.add(library.firstSeconds);
            } else {
                warm.add(load.laterSeconds);
                warmBytes.add(bytes.laterSeconds);
                warmLibrary.add(library.laterSeconds);
            }
        }
    }
    std::printf("\nloadEntries against reading the log's bytes, %d alternating runs of each\n", runs);
    std::printf(" cold (first read, new process)\n");
    line("loadEntries", cold, "s ", 1);
    line("the library's read", coldLibrary, "s ", 1);
    line("the bytes", coldBytes, "s ", 1);
    std::printf("  ratio of medians %.2f, the library's %.2f (target <= 5)\n", cold.med() / coldBytes.med(),
                coldLibrary.med() / coldBytes.med());
    std::printf(" warm (later passes, same process, %d each)\n", kWarmPasses);
    line("loadEntries", warm, "s ", 1);
    line("the library's read", warmLibrary, "s ", 1);
    line("the bytes", warmBytes, "s ", 1);
    std::printf("  ratio of medians %.2f, the library's %.2f (target <= 5)\n", warm.med() / warmBytes.med(),
                warmLibrary.med() / warmBytes.med());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], kChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        const std::unique_ptr<Defaults> settings = useBenchLibraryIn(QString::fromLocal8Bit(argv[3]));
        return measureInChild(*settings, QString::fromLatin1(argv[2]), std::atoi(argv[4]));
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-log") == 0) {
        writeBenchLog(QString::fromLocal8Bit(argv[2]), kRows);
        return 0;
    }

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    BenchHome home;
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    Library library{*settings};
    const QString path = library.log().csvPath();
    writeBenchLog(path, kRows);
    std::printf("%d rows, %.1f MB\n", kRows, QFileInfo(path).size() / 1048576.0);
    // The comparisons named after the runs, or all of them.
    QStringList which;
    for (int i = 2; i < argc; ++i)
        which.append(QString::fromLocal8Bit(argv[i]));
    const auto wanted = [&which](const char *name) { return which.isEmpty() || which.contains(QLatin1String(name)); };
    if (wanted("bytes"))
        againstBytes(runs, home.path());
    for (const char *name : {"loadEntries", "readEntries", "logIndex"}) {
        if (wanted(name))
            compare(name, runs, home.path(), path);
    }
    return 0;
}
