// Applying one project label to 1,000 checked entries of a 100,000-row download log, as the
// history's batch label sheet does: one rewrite of the library log and one of the master log.
// The same apply is run in the same run by bench/apply_labels.py (the csv module, each log read
// and written once); both must leave the same bytes. Target: at most twice Python's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target BatchLabelBench
//   build/bench/BatchLabelBench
//
// Both figures are the best of several passes within one process; before each pass both logs are
// put back as they were (not timed).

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
constexpr int kChecked = 1000;
constexpr int kPasses = 7;

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    Library library{*settings};

    const QString logPath = library.logPath();
    const QString masterPath = CSVLogger::masterLogPath();
    const QString logTemplate = home.filePath(QStringLiteral("log-template.csv"));
    const QString masterTemplate = home.filePath(QStringLiteral("master-template.csv"));
    writeBenchLog(logTemplate, kRows);
    const QByteArray logBytes = benchReadAll(logTemplate);
    if (!benchWriteAll(masterTemplate, logBytes))
        return 1;
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    QDir().mkpath(QFileInfo(masterPath).absolutePath());
    if (!benchWriteAll(logPath, logBytes))
        return 1;

    // The checked entries, spread through the log as ticks in a long list would be; an entry
    // without a video id is found by its file name.
    const QList<LoggedRow> entries = library.log().readEntries();
    QList<DownloadLog::LabelChange> changes;
    QByteArray changesCsv;
    const qsizetype step = std::max<qsizetype>(1, entries.size() / kChecked);
    for (qsizetype i = 0; i < entries.size() && changes.size() < kChecked; i += step) {
        const LogRow &row = entries.at(i).row;
        DownloadLog::LabelChange change{row.videoId.trimmed(), row.filename.trimmed(),
                                      QStringLiteral("Batch Label %1").arg(changes.size() % 7)};
        changes.append(change);
        changesCsv += CSVLogger::csvQuote(change.videoId).toUtf8() + ',' + CSVLogger::csvQuote(change.filename).toUtf8()
            + ',' + CSVLogger::csvQuote(change.label).toUtf8() + '\n';
    }
    const QString changesPath = home.filePath(QStringLiteral("changes.csv"));
    if (!benchWriteAll(changesPath, changesCsv))
        return 1;

    int found = 0;
    double best = 1e9;
    for (int pass = 0; pass < kPasses; ++pass) {
        if (!benchWriteAll(logPath, logBytes) || !benchWriteAll(masterPath, logBytes))
            return 1;
        best = std::min(best, bestSecondsOf(1, [&] { found = library.log().updateLabels(changes); }));
    }
    const QByteArray ours = benchReadAll(logPath);
    const QByteArray oursMaster = benchReadAll(masterPath);

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString theirs = home.filePath(QStringLiteral("python-log.csv"));
    const QString theirsMaster = home.filePath(QStringLiteral("python-master.csv"));
    QProcess script;
    script.start(python, {QStringLiteral(CORVANTIS_BENCH_DIR "/apply_labels.py"), logTemplate, masterTemplate,
                          changesPath, theirs, theirsMaster, QString::number(kPasses)});
    if (python.isEmpty() || !script.waitForFinished(600000) || script.exitCode() != 0) {
        std::fprintf(stderr, "apply_labels.py did not run: %s\n", script.readAllStandardError().constData());
        return 1;
    }
    const double pythonBest = script.readAllStandardOutput().trimmed().toDouble();
    const bool same = benchReadAll(theirs) == ours && benchReadAll(theirsMaster) == oursMaster && ours != logBytes;

    std::printf("log and master log: %d rows, %lld bytes each; %lld checked entries, %d found\n", kRows,
                qint64(logBytes.size()), qint64(changes.size()), found);
    std::printf("same bytes as Python: %s\n", same ? "yes" : "NO");
    std::printf("batch label apply: %.2f ms here, %.2f ms Python (%.0f%% of Python's time; target at most 200%%)\n",
                best * 1e3, pythonBest * 1e3, 100 * best / pythonBest);
    return same ? 0 : 1;
}
