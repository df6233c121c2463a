// A finished download, a label edit, and a label for every row and the clearing of every check at
// once while the history list holds a 100,000-row log (the log of BenchLog.h). The list shares the
// library's entries; no change may copy them on the GUI thread. Prints the longest turn of the GUI
// thread's event loop from the change until the list shows it, over several changes (median and
// worst), and the one turn of each batch. Target: under 16 ms each for the single changes.
//
//   cmake --build build --target LibraryAppendBench && build/bench/LibraryAppendBench [CHANGES]

#include "BenchFigures.h"
#include "BenchHome.h"
#include "BenchLog.h"

#include "core/base/Defaults.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "ui/history/HistoryListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int kRows = benchRows(100000);

// Runs the event loop one turn at a time until `done`; the longest turn in ms.
double longestTurnUntil(const std::function<bool()> &done)
{
    double longest = 0;
    while (!done()) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        longest = std::max(longest, double(turn.nsecsElapsed()) / 1e6);
        QThread::usleep(200);
    }
    return longest;
}

LoggedRow row(int n)
{
    const QString id = QStringLiteral("append%1").arg(n);
    return {.downloadDate = QStringLiteral("2026-05-01 10:00"),
            .row = {.handle = QStringLiteral("@bench"),
                    .displayName = QStringLiteral("Bench"),
                    .title = QStringLiteral("Appended %1").arg(n),
                    .url = QStringLiteral("https://example.org/") + id,
                    .uploadDate = QStringLiteral("20260501"),
                    .videoId = id,
                    .filename = QStringLiteral("Appended [") + id + QStringLiteral("].mp4")}};
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    const int changes = argc >= 2 ? std::max(1, atoi(argv[1])) : 15;
    Library library{*settings};
    writeBenchLog(library.logPath(), kRows);
    HistoryListModel list(library);
    library.whenEntriesReady();
    longestTurnUntil([&] { return list.filesReady(); });

    std::vector<double> appended;
    for (int n = 0; n < changes; ++n) {
        const qsizetype before = list.entries().size();
        library.noteRowAppended(row(n));
        // Shown once the list has taken the grown entries and put the row among its shown ones:
        // the turns that sort and filter them count as much as the one that hands them over.
        appended.push_back(longestTurnUntil(
            [&] { return list.entries().size() == before + 1 && list.rowCount() == list.entries().size(); }));
    }

    // Rows another copy of the application appends: the log grows on disk, and the history's
    // watch of the file asks the library to read it again.
    std::vector<double> outside;
    std::vector<double> outsideWall;
    const int outsideChanges = std::max(1, changes / 5);
    for (int n = 0; n < outsideChanges; ++n) {
        const qsizetype before = list.entries().size();
        QFile file(library.logPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            qFatal("cannot append to the log");
        LoggedRow appended = row(1000 + n);
        file.write(CSVLogger::formatRow(appended).toUtf8() + '\n');
        file.close();
        QElapsedTimer wall;
        wall.start();
        library.reloadEntries();
        outside.push_back(longestTurnUntil(
            [&] { return list.entries().size() == before + 1 && list.rowCount() == list.entries().size(); }));
        outsideWall.push_back(double(wall.nsecsElapsed()) / 1e6);
        longestTurnUntil([&] { return list.filesReady(); });
    }

    std::vector<double> labelled;
    for (int n = 0; n < changes; ++n) {
        QElapsedTimer timer;
        timer.start();
        list.setLabel(list.entryAt(n * 7).id, QStringLiteral("label %1").arg(n));
        QCoreApplication::processEvents();
        labelled.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // "select all", then one label for the whole batch.
    list.setAllShownChecked(true);
    QElapsedTimer batchTimer;
    batchTimer.start();
    const qsizetype batch = list.setLabels(list.checkedIDs(), QStringLiteral("batch")).size();
    QCoreApplication::processEvents();
    const double batchMs = double(batchTimer.nsecsElapsed()) / 1e6;
    QElapsedTimer clearTimer;
    clearTimer.start();
    list.clearChecks();
    QCoreApplication::processEvents();
    const double clearMs = double(clearTimer.nsecsElapsed()) / 1e6;

    std::printf("history list over %d rows, %d changes each: the GUI thread's longest turn\n", kRows, changes);
    std::printf("  row appended   median %6.2f ms   worst %6.2f ms   (target: under 16 ms)\n", median(appended),
                *std::max_element(appended.begin(), appended.end()));
    std::printf("  outside append median %6.2f ms   worst %6.2f ms   (target: under 16 ms); shown after %.0f ms\n",
                median(outside), *std::max_element(outside.begin(), outside.end()), median(outsideWall));
    std::printf("  label set      median %6.2f ms   worst %6.2f ms   (target: under 16 ms)\n", median(labelled),
                *std::max_element(labelled.begin(), labelled.end()));
    std::printf("  batch label    %lld rows at once: %6.2f ms\n", static_cast<long long>(batch), batchMs);
    std::printf("  checks cleared %lld rows at once: %6.2f ms\n", static_cast<long long>(batch), clearMs);
    return 0;
}
