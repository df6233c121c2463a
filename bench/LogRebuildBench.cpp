// Rebuilding the library log from a 100,000-row master log when the library log lacks 1,000 of
// its rows (one in a hundred, spread through the log): reading both logs, finding the missing
// video ids and appending their rows, synced. The same rebuild is run in the same run by
// bench/rebuild_log.py (the csv module); both must leave the same bytes.
// Target: at most half of Python's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target LogRebuildBench
//   build/bench/LogRebuildBench
//
// Both figures are the best of several passes within one process; before each pass the library
// log is put back as it was (not timed).

#include "BenchHome.h"
#include "BenchLog.h"
#include "BenchTiming.h"

#include "core/base/Defaults.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRows = 100000;
constexpr int kPasses = 7;

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    Library library{*settings};

    const QString master = CSVLogger::masterLogPath();
    writeBenchLog(master, kRows);
    // The library log: the master's lines less every hundredth data row.
    const QList<QByteArray> lines = benchReadAll(master).split('\n');
    QByteArray working;
    int dropped = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % 100 == 50 && !lines.at(i).isEmpty()) {
            ++dropped;
            continue;
        }
        working += lines.at(i);
        if (i + 1 < lines.size())
            working += '\n';
    }
    const QString template_ = home.filePath(QStringLiteral("working-template.csv"));
    const QString logPath = library.logPath();
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    if (!benchWriteAll(template_, working))
        return 1;

    int restored = 0;
    double best = 1e9;
    for (int pass = 0; pass < kPasses; ++pass) {
        if (!benchWriteAll(logPath, working))
            return 1;
        best = std::min(best, bestSecondsOf(1, [&] {
            if (library.log().rebuildFromMaster(&restored) != CSVLogger::RebuildOutcome::Rebuilt)
                std::exit(1);
        }));
    }
    const QByteArray ours = benchReadAll(logPath);

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString theirs = home.filePath(QStringLiteral("python-working.csv"));
    QProcess script;
    script.start(python, {QStringLiteral(CORVANTIS_BENCH_DIR "/rebuild_log.py"), master, template_, theirs,
                          QString::number(kPasses)});
    if (python.isEmpty() || !script.waitForFinished(600000) || script.exitCode() != 0) {
        std::fprintf(stderr, "rebuild_log.py did not run: %s\n", script.readAllStandardError().constData());
        return 1;
    }
    const double pythonBest = script.readAllStandardOutput().trimmed().toDouble();
    const bool same = benchReadAll(theirs) == ours;

    std::printf("master log: %d rows, %lld bytes; library log lacks %d rows; %d restored\n", kRows,
                qint64(QFileInfo(master).size()), dropped, restored);
    std::printf("same bytes as Python: %s\n", same ? "yes" : "NO");
    std::printf("rebuild: %.2f ms here, %.2f ms Python (%.0f%% of Python's time; target at most 50%%)\n",
                best * 1e3, pythonBest * 1e3, 100 * best / pythonBest);
    return same ? 0 : 1;
}
