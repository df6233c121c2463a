// Matching a batch of 1,000 outside files against a 100,000-row download log: reading the log,
// building its three sets (file names, addresses, video ids) and matching every file, timed beside
// a Python script that builds the same sets from the same file with its csv module and matches
// the same names and ids, in the same run. Target: at most half of Python's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target BatchLogMatchBench
//   build/bench/BatchLogMatchBench
//
// Both sides are timed as the best of several passes, so that other work on the machine distorts
// the ratio less; Python's figure is its own measurement inside a fresh process each time.

#include "BenchLog.h"
#include "BenchTiming.h"

#include "core/adoption/BatchLogMatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kItems = 1000;
constexpr int kPasses = 5;

// Half of the files are in the log (by name, or by the id in their name), half are not.
QList<BatchItem> batchItems()
{
    QList<BatchItem> items;
    for (int i = 0; i < kItems; ++i) {
        BatchItem item;
        const int row = i * 97;
        const QString id = QStringLiteral("id%1x%2").arg(row, 7, 10, QLatin1Char('0')).arg(row % 97);
        if (i % 2 == 0)
            item.filename = QStringLiteral("MAKER%1 - CLIP %2 [%3] (x).MP4").arg(row % 500).arg(row).arg(id);
        else
            item.filename = QStringLiteral("outside clip %1.mov").arg(i);
        item.youtubeId = i % 4 == 1 ? id : QStringLiteral("zz%1").arg(i, 9, 10, QLatin1Char('0'));
        items.append(item);
    }
    return items;
}

int matchBatch(const QString &logPath, const QList<BatchItem> &batch)
{
    const std::optional<BatchLogMatch::LoggedSets> sets = BatchLogMatch::readLoggedSets(logPath).result();
    int known = 0;
    for (BatchItem item : batch) {
        BatchLogMatch::applyMatch(item, *sets, false);
        known += item.alreadyLogged ? 1 : 0;
    }
    return known;
}

// The same sets with the same trimming, then the same look-ups; prints its best time and count.
const char kPython[] = R"(
import csv, sys, time
path, items = sys.argv[1], sys.argv[2]
names_in = []; ids_in = []
with open(items, encoding='utf-8') as f:
    for line in f.read().split('\n'):
        if line:
            name, vid = line.split('\t')
            names_in.append(name); ids_in.append(vid)
def prefixed(vid, ids):
    return 8 <= len(vid) <= 10 and sum(1 for i in ids if i.startswith(vid)) == 1
best = 1e9; known = 0
for _ in range(%1):
    t = time.perf_counter()
    names, urls, ids = set(), set(), set()
    with open(path, newline='', encoding='utf-8') as f:
        rows = csv.reader(f)
        next(rows, None)
        for cells in rows:
            if len(cells) >= 8:
                n = cells[7].strip('" \t')
                if len(n) >= 2 and n[0] == "'" and n[1] in "=+-@":
                    n = n[1:]
                n = n.lower()
                if n: names.add(n)
            if len(cells) >= 5:
                u = cells[4].strip('" \t\r\n')
                if u: urls.add(u)
            if len(cells) >= 7:
                v = cells[6].strip('" \t')
                if v: ids.add(v)
    known = 0
    for name, vid in zip(names_in, ids_in):
        if name.lower() in names or (vid and (vid in ids or prefixed(vid, ids))):
            known += 1
    best = min(best, time.perf_counter() - t)
print(best, known)
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString logPath = home.filePath(QStringLiteral("Corvantis_downloads.csv"));
    writeBenchLog(logPath, kRows);
    const QList<BatchItem> batch = batchItems();

    QFile itemsFile(home.filePath(QStringLiteral("items.tsv")));
    if (!itemsFile.open(QIODevice::WriteOnly))
        qFatal("cannot write the items");
    for (const BatchItem &item : batch)
        itemsFile.write((item.filename + u'\t' + item.youtubeId + u'\n').toUtf8());
    itemsFile.close();

    benchmark::RegisterBenchmark("BatchLogMatch/1000 items, 100k rows", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(matchBatch(logPath, batch));
    })->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    int known = 0;
    const double ours = bestSecondsOf(kPasses, [&] { known = matchBatch(logPath, batch); });
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kPython).arg(kPasses), logPath, itemsFile.fileName()});
    python.waitForFinished(600000);
    const QList<QByteArray> figures = python.readAllStandardOutput().trimmed().split(' ');
    const double pythonSeconds = figures.value(0).toDouble();
    std::printf("\n%d rows, %.1f MB, %d files\n", kRows, QFileInfo(logPath).size() / 1048576.0, kItems);
    std::printf("matched: %d here, %s in python\n", known, figures.value(1).constData());
    std::printf("python csv, best of %d: %.3f s\n", kPasses, pythonSeconds);
    std::printf("checkCSVLog's work, best of %d: %.3f s = %.2f of python (target <= 0.5)\n", kPasses, ours,
                ours / pythonSeconds);
    return 0;
}
