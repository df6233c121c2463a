// The library's entries over a growing log (the log of BenchLog.h, CORVANTIS_BENCH_ROWS rows,
// 100,000 by default), without a window: the first read until the entries are ready, the memory
// the process holds then, and rows appended while they are held: by another copy of the
// application (the log grows on disk and is read again) and by this one (the log's own append,
// shown at once, then read). For each: the wall time until the entries show the row and the
// GUI thread's longest turn meanwhile. Targets: an append read from the log's end, so its time
// follows the rows appended and not the log's size; every turn under 16 ms. Then the library
// watcher over the same log with a tenth of its files in the folder: its first scan, and the
// scan after each row appended from outside with its file, as a download leaves them (the log's
// bytes the process read, its processor time, the wall time until the watcher published). Target:
// a scan after an append reads the rows appended, not the log.
//
//   cmake --build build --target LibraryGrowthBench && build/bench/LibraryGrowthBench [APPENDS]

#include "BenchFigures.h"
#include "BenchHome.h"
#include "BenchLog.h"

#include "core/base/Defaults.h"
#include "core/base/FreedMemory.h"
#include "core/base/WorkPool.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Turns
{
    double wallMs = 0;
    double longestMs = 0;
};

// Runs the event loop one turn at a time until `done`.
Turns turnsUntil(const std::function<bool()> &done)
{
    Turns turns;
    QElapsedTimer wall;
    wall.start();
    while (!done()) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        turns.longestMs = std::max(turns.longestMs, double(turn.nsecsElapsed()) / 1e6);
        QThread::usleep(200);
    }
    turns.wallMs = double(wall.nsecsElapsed()) / 1e6;
    return turns;
}

LogRow row(const QString &id)
{
    return {.handle = QStringLiteral("@bench"),
            .displayName = QStringLiteral("Bench"),
            .title = QStringLiteral("Appended ") + id,
            .url = QStringLiteral("https://example.org/") + id,
            .uploadDate = QStringLiteral("20260501"),
            .videoId = id,
            .filename = QStringLiteral("Appended [") + id + QStringLiteral("].mp4")};
}

// The bytes the process has read through read() and its kin, from /proc/self/io.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

double processorMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct ScanCost
{
    double wallMs = 0;
    double processorMs = 0;
    double kilobytesRead = 0;
};

// What the process spends from `ask` until the watcher publishes its next results; the GUI
// thread sleeps meanwhile.
ScanCost scanCost(LibraryWatcher &watcher, const std::function<void()> &ask)
{
    QEventLoop published;
    QObject::connect(&watcher, &LibraryWatcher::integritySummaryChanged, &published, &QEventLoop::quit);
    const qint64 readBefore = bytesRead();
    const double processorBefore = processorMs();
    QElapsedTimer wall;
    wall.start();
    ask();
    published.exec();
    return {double(wall.nsecsElapsed()) / 1e6, processorMs() - processorBefore, (bytesRead() - readBefore) / 1024.0};
}

void print(const char *name, const std::vector<Turns> &runs)
{
    std::vector<double> wall, longest;
    for (const Turns &turns : runs) {
        wall.push_back(turns.wallMs);
        longest.push_back(turns.longestMs);
    }
    std::printf("  %-16s shown after median %9.1f ms   GUI turn median %6.2f ms, worst %6.2f ms\n", name,
                median(wall), median(longest), *std::max_element(longest.begin(), longest.end()));
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    const int rows = benchRows(100000);
    const int appends = argc >= 2 ? std::max(1, atoi(argv[1])) : 5;
    Library library{*settings};
    writeBenchLog(library.logPath(), rows);
    FreedMemory::release();
    const long residentBefore = statusKilobytes("VmRSS");
    // The peak is the read's and what follows it, not the writing of the log.
    const bool peakIsRead = resetPeakMemory();
    // The anchor of the first read: the log's bytes read through in blocks, as the reader takes them.
    QElapsedTimer bytesTimer;
    bytesTimer.start();
    {
        QFile file(library.logPath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            qFatal("cannot read the log");
        QByteArray block(256 * 1024, Qt::Uninitialized);
        while (file.read(block.data(), block.size()) > 0) {
        }
    }
    const double bytesMs = double(bytesTimer.nsecsElapsed()) / 1e6;

    library.whenEntriesReady();
    const Turns first = turnsUntil([&] { return library.entriesReady(); });
    const long residentReady = statusKilobytes("VmRSS");
    // The start-up's peak, apart from the appends' reads that follow.
    const long peakReady = statusKilobytes("VmHWM");
    // What the entries hold once the read's own memory has gone back: its parts are freed on a
    // worker, and memory freed on the workers' heaps is handed back only when asked.
    WorkPool::waitForDone();
    FreedMemory::release();
    const long residentSettled = statusKilobytes("VmRSS");
    // The appends' reads' own peak, apart from the start-up's.
    const bool peakIsAppends = resetPeakMemory();

    std::vector<Turns> outside;
    for (int n = 0; n < appends; ++n) {
        const qsizetype before = library.entries().size();
        QFile file(library.logPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            qFatal("cannot append to the log");
        const LoggedRow appended{.downloadDate = QStringLiteral("2026-05-01 10:00"),
                                 .row = row(QStringLiteral("outside%1").arg(n))};
        file.write(CSVLogger::formatRow(appended).toUtf8() + '\n');
        file.close();
        // What the history's watch of the file does when another program changed it.
        library.reloadEntries();
        outside.push_back(turnsUntil([&] { return library.entries().size() == before + 1; }));
    }

    std::vector<Turns> own;
    for (int n = 0; n < appends; ++n) {
        const quint64 version = library.entriesVersion();
        library.log().log(row(QStringLiteral("own%1").arg(n)));
        // Shown at once, then the read that follows the change lands.
        own.push_back(turnsUntil([&] { return library.entriesVersion() >= version + 2; }));
    }

    std::printf("library over %d rows (%.1f MB log), %d appends each\n", rows,
                QFileInfo(library.logPath()).size() / 1048576.0, appends);
    std::printf("  first read       ready after %9.1f ms   GUI turn worst %6.2f ms   (reading the log's bytes: %.1f ms)\n",
                first.wallMs, first.longestMs, bytesMs);
    const long peakAppends = statusKilobytes("VmHWM");
    std::printf("  resident memory  %.1f MB with the entries (%.1f MB before the read, %.1f MB once the read's own "
                "memory went back), peak %.1f MB when ready, %.1f MB with the appends%s\n",
                residentReady / 1024.0, residentBefore / 1024.0, residentSettled / 1024.0, peakReady / 1024.0,
                std::max(peakReady, peakAppends) / 1024.0, peakIsRead ? " (from the read on)" : " (with the log's writing)");
    if (peakIsAppends)
        std::printf("  appends' peak    %.1f MB while they were read, %+.1f MB over the settled entries\n",
                    peakAppends / 1024.0, (peakAppends - residentSettled) / 1024.0);
    print("outside append", outside);
    print("own append", own);

    const EntryStore &entries = library.entries();
    for (qsizetype i = 0; i < entries.size(); i += 10) {
        // Empty, and without QFile's checks: a hundred thousand of them at a million rows.
        const int made = ::open(QFile::encodeName(library.folder() + u'/' + entries.at(i).filename).constData(),
                                O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (made >= 0)
            ::close(made);
    }
    LibraryWatcher watcher(library);
    const ScanCost firstScan = scanCost(watcher, [&] { watcher.start(); });
    std::vector<ScanCost> rescans;
    for (int n = 0; n < appends; ++n) {
        rescans.push_back(scanCost(watcher, [&] {
            const QString id = QStringLiteral("watched%1").arg(n, 4, 10, QLatin1Char('0'));
            QFile file(library.logPath());
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
                qFatal("cannot append to the log");
            file.write(CSVLogger::formatRow({.downloadDate = QStringLiteral("2026-05-01 10:00"), .row = row(id)}).toUtf8()
                       + '\n');
            file.close();
            QFile made(library.folder() + u'/' + row(id).filename);
            if (!made.open(QIODevice::WriteOnly))
                qFatal("cannot write the appended row's file");
            watcher.scan();
        }));
    }
    std::vector<double> wall, processor, read;
    for (const ScanCost &cost : rescans) {
        wall.push_back(cost.wallMs);
        processor.push_back(cost.processorMs);
        read.push_back(cost.kilobytesRead);
    }
    std::printf("library watcher, %lld files in the folder\n", static_cast<long long>((entries.size() + 9) / 10));
    std::printf("  first scan       published after %9.1f ms   processor %9.1f ms   read %10.1f KB\n", firstScan.wallMs,
                firstScan.processorMs, firstScan.kilobytesRead);
    std::printf("  appended row     published after %9.1f ms   processor %9.1f ms   read %10.1f KB   (medians)\n",
                median(wall), median(processor), median(read));
    return 0;
}
