// The start-up mend of the master log at one million rows (the library log and a master log that
// holds all of its rows): a mend of an unchanged log, one after a session appended 1,000 rows,
// a full mend (as after a rewrite of either log), and a first mend (no master log: every row is
// sent), against a full read of the log's rows.
// Targets: the unchanged log's mend under 1 % of the full read; the memory of a full and of a
// first mend (its peak above what the process held before) under 64 MB.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target MasterMendBench
//   build/bench/MasterMendBench
//
// Times are the best of several passes within one process.

#include "BenchFigures.h"
#include "BenchHome.h"
#include "BenchLog.h"
#include "BenchTiming.h"

#include "core/base/Defaults.h"
#include "core/records/CSVLogScan.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/MasterMend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <malloc.h>

namespace {

constexpr int kRows = 1000000;
constexpr int kAppended = 1000;
constexpr int kPasses = 5;

// Forgets the peak resident size so far, so the next VmHWM is the peak from here on.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

int failed(const QString &why)
{
    std::fprintf(stderr, "set-up failed: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    Library library{*settings};
    DownloadLog &log = library.log();

    const QString logPath = library.logPath();
    const QString master = CSVLogger::masterLogPath();
    writeBenchLog(logPath, kRows);
    const QByteArray bytes = benchReadAll(logPath);
    // The master log's folder is the application's data folder, which a fresh home lacks.
    QDir().mkpath(QFileInfo(master).absolutePath());
    if (!benchWriteAll(master, bytes))
        return failed(QStringLiteral("the master log could not be written at ") + master);

    // The full read: every row of the log, as a reader takes them (lines decoded and trimmed).
    qsizetype rows = 0;
    const double fullRead = bestSecondsOf(kPasses, [&] {
        rows = 0;
        CSVLogger::detail::forEachLine(logPath, CSVLogger::detail::BadUtf8::Replace,
                                       [&](QByteArrayView line, qsizetype index) { rows += index > 0 && !line.isEmpty(); });
    });

    // The full mend, as after a rewrite: no checkpoint to go by. Its memory is its peak above
    // what the process held before.
    double fullMend = 1e9;
    long peakKilobytes = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        QFile::remove(MasterMend::checkpointPath(master));
        const long before = statusKilobytes("VmRSS");
        resetPeak();
        int added = -1;
        fullMend = std::min(fullMend, bestSecondsOf(1, [&] { added = log.mendMasterLog(); }));
        peakKilobytes = std::max(peakKilobytes, statusKilobytes("VmHWM") - before);
        if (added != 0)
            return failed(QStringLiteral("the full mend added %1 rows to a master log that holds them all").arg(added));
    }

    // The first mend: no master log, as on a first launch or after it was lost. Every row is sent.
    double firstMend = 1e9;
    long firstPeakKilobytes = 0;
    for (int pass = 0; pass < 2; ++pass) {
        QFile::remove(MasterMend::checkpointPath(master));
        QFile::remove(master);
        // What the full mends freed stays with the allocator, where this one would find it unseen.
        malloc_trim(0);
        const long before = statusKilobytes("VmRSS");
        resetPeak();
        int added = -1;
        firstMend = std::min(firstMend, bestSecondsOf(1, [&] { added = log.mendMasterLog(); }));
        firstPeakKilobytes = std::max(firstPeakKilobytes, statusKilobytes("VmHWM") - before);
        if (added != rows)
            return failed(QStringLiteral("the first mend added %1 rows of %2").arg(added).arg(rows));
    }

    // The unchanged log: the checkpoint says both logs are as the last mend left them.
    int unchangedAdded = -1;
    const double unchanged = bestSecondsOf(kPasses * 20, [&] { unchangedAdded = log.mendMasterLog(); });

    // A session appended rows to both logs, and a crash kept the last from the master log.
    QByteArray session;
    for (int i = 0; i < kAppended; ++i)
        session += "2026-05-15 10:00,h,\"N\",\"T\",\"https://x/" + QByteArray::number(i) + "\",20260515,appended"
            + QByteArray::number(i) + ",\"a" + QByteArray::number(i) + ".mp4\",\"\",\n";
    double appended = 1e9;
    int appendedAdded = -1;
    for (int pass = 0; pass < kPasses; ++pass) {
        if (!benchWriteAll(logPath, bytes) || !benchWriteAll(master, bytes))
            return failed(QStringLiteral("the logs could not be written again"));
        if (const int added = log.mendMasterLog(); added != 0)
            return failed(QStringLiteral("the mend of rewritten logs added %1 rows").arg(added));
        QFile logFile(logPath);
        QFile masterFile(master);
        if (!logFile.open(QIODevice::Append) || !masterFile.open(QIODevice::Append))
            return failed(QStringLiteral("the logs could not be appended to"));
        logFile.write(session);
        masterFile.write(session.left(session.lastIndexOf('\n', session.size() - 2) + 1));
        logFile.close();
        masterFile.close();
        appended = std::min(appended, bestSecondsOf(1, [&] { appendedAdded = log.mendMasterLog(); }));
    }

    std::printf("library log: %lld rows, %lld bytes; master log the same\n", qint64(rows), qint64(bytes.size()));
    std::printf("full read of the log: %.1f ms\n", fullRead * 1e3);
    std::printf("mend of an unchanged log: %.3f ms (%.3f%% of the full read; target under 1%%), %d rows added\n",
                unchanged * 1e3, 100 * unchanged / fullRead, unchangedAdded);
    std::printf("mend after %d appended rows, the last missing from the master log: %.2f ms, %d row added\n",
                kAppended, appended * 1e3, appendedAdded);
    std::printf("full mend: %.1f ms, memory %.1f MB above the process's own (target under 64 MB)\n", fullMend * 1e3,
                peakKilobytes / 1024.0);
    std::printf("first mend (no master log): %.1f ms, memory %.1f MB above the process's own (target under 64 MB)\n",
                firstMend * 1e3, firstPeakKilobytes / 1024.0);
    const bool met = unchanged < fullRead / 100 && peakKilobytes < 64 * 1024 && firstPeakKilobytes < 64 * 1024;
    return met && unchangedAdded == 0 && appendedAdded == 1 ? 0 : 1;
}
