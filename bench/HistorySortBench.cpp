// A header click in the history over the log of BenchLog.h (100,000 rows, or CORVANTIS_BENCH_ROWS):
// for each column, the first click (the column's order made, then the rows in it) and the second
// (the same order reversed), timed, with the memory the first click adds at its peak over what the
// process held before it. In the C locale, whose collation compares code points, and in en_US,
// whose collation is the one most users' lists sort by. Target: a "Title" click at 1,000,000 rows
// adds tens of megabytes, not hundreds.
//
//   cmake --build build --target HistorySortBench && build/bench/HistorySortBench [RUNS]

#include "BenchFigures.h"
#include "BenchLog.h"

#include "core/base/FreedMemory.h"
#include "core/history/HistoryFilter.h"
#include "core/records/HistoryEntries.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

struct Column
{
    HistoryFilter::SortColumn column;
    const char *name;
};

constexpr Column columns[] = {
    {HistoryFilter::SortColumn::Title, "Title"},
    {HistoryFilter::SortColumn::Username, "Name"},
    {HistoryFilter::SortColumn::Platform, "Platform"},
    {HistoryFilter::SortColumn::Label, "Label"},
};

struct Figures
{
    std::vector<double> firstMs;
    std::vector<double> secondMs;
    std::vector<double> addedMB;
};

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int rows = benchRows(100000);

    QTemporaryDir home;
    const QString log = home.filePath(QStringLiteral("log.csv"));
    writeBenchLog(log, rows);
    const EntryStore entries = HistoryEntries::loadEntriesFrom(log);
    std::fprintf(stderr, "%lld entries\n", static_cast<long long>(entries.size()));

    const std::pair<const char *, QLocale> locales[] = {
        {"C", QLocale::c()},
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
    };
    std::map<std::pair<int, int>, Figures> figures; // by locale and column
    for (int run = 0; run < runs; ++run) {
        for (int l = 0; l < int(std::size(locales)); ++l) {
            QLocale::setDefault(locales[l].second);
            for (int c = 0; c < int(std::size(columns)); ++c) {
                // A fresh index each time: it keeps each column's order once made.
                auto index = std::make_unique<HistoryFilter::Index>(entries, HistoryFilter::SourceSnapshot{});
                FreedMemory::release();
                resetPeakMemory();
                const long before = statusKilobytes("VmRSS");
                HistoryFilter::Query query;
                query.sortColumn = columns[c].column;
                query.ascending = true;
                // The list keeps the room of its rows from one pass to the next.
                QList<qsizetype> shown;
                QElapsedTimer timer;
                timer.start();
                HistoryFilter::filtered(entries, *index, query, shown);
                const double firstMs = msSince(timer);
                const long peak = statusKilobytes("VmHWM");
                const qsizetype firstCount = shown.size();
                query.ascending = false;
                timer.restart();
                HistoryFilter::filtered(entries, *index, query, shown);
                const double secondMs = msSince(timer);
                if (firstCount != entries.size() || shown.size() != entries.size())
                    qFatal("a click lost rows");
                Figures &f = figures[{l, c}];
                f.firstMs.push_back(firstMs);
                f.secondMs.push_back(secondMs);
                f.addedMB.push_back(double(peak - before) / 1024.0);
                std::fprintf(stderr, "run %d %-5s %-8s first %8.1f ms  second %6.1f ms  added %7.1f MB\n", run + 1,
                             locales[l].first, columns[c].name, firstMs, secondMs, f.addedMB.back());
            }
        }
    }

    std::printf("History header clicks, %d rows, median of %d runs\n", rows, runs);
    std::printf("  %-6s %-9s %12s %12s %14s\n", "locale", "column", "first (ms)", "second (ms)", "added (MB)");
    for (const auto &[at, f] : figures) {
        std::printf("  %-6s %-9s %12.1f %12.1f %14.1f\n", locales[at.first].first, columns[at.second].name,
                    median(f.firstMs), median(f.secondMs), median(f.addedMB));
    }
    return 0;
}
