// The passes over the whole download log made outside the history's own read: the library scan's
// (LoggedIndex::forEachRow, every row's file names, ids and addresses handed on), and the check
// after each download of whether its video id is shared (LoggedIndex::sharesVideoId), for an id
// the log holds near its end and for one it does not hold. The anchor is a plain read of the
// log's bytes in the same blocks, so that figures taken under different loads can be compared.
//
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANTIS_BENCH=ON
//   cmake --build build --target LogPassBench
//   build/bench/LogPassBench LOG [RUNS]
//
// LOG: a log such as HistoryListBench's (its home's library/_library/Corvantis_downloads.csv).
// Warm: the log is read once before the timing, so the page cache holds it; each figure is the
// best and the median of RUNS passes.
#include "BenchFigures.h"

#include "core/media/LoggedIndex.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

double secondsOf(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e9;
}

qint64 readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        qFatal("cannot open %s", qPrintable(path));
    QByteArray block(256 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    qint64 got = 0;
    while ((got = file.read(block.data(), block.size())) > 0)
        total += got;
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: LogPassBench LOG [RUNS]\n");
        return 2;
    }
    const QString log = args.at(1);
    const int runs = args.size() > 2 ? args.at(2).toInt() : 5;

    const qint64 bytes = readAll(log);
    // The last row's id: a download's own row is the log's last.
    qsizetype rows = 0;
    QString lastId;
    LoggedIndex::forEachRow(log, [&](const LoggedIndex::Fields &fields) {
        ++rows;
        if (!fields.videoIds.isEmpty())
            lastId = QString::fromUtf8(fields.videoIds.first());
    });
    const QString missingId = QStringLiteral("nOtLoGgEd_1");

    std::vector<double> read, pass, shared, missing;
    qint64 handed = 0;
    bool sharesLast = false;
    bool sharesMissing = true;
    for (int run = 0; run < runs; ++run) {
        read.push_back(secondsOf([&] { readAll(log); }));
        pass.push_back(secondsOf([&] {
            handed = 0;
            LoggedIndex::forEachRow(log, [&](const LoggedIndex::Fields &fields) {
                for (const QByteArrayView name : fields.filenames)
                    handed += name.size();
                for (const QByteArrayView id : fields.videoIds)
                    handed += id.size();
                for (const QByteArrayView url : fields.urls)
                    handed += url.size();
            });
        }));
        shared.push_back(secondsOf([&] { sharesLast = LoggedIndex::sharesVideoId(log, lastId); }));
        missing.push_back(secondsOf([&] { sharesMissing = LoggedIndex::sharesVideoId(log, missingId); }));
    }
    const auto best = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("log: %lld bytes, %lld rows, %lld bytes of values handed on; last id %s shared: %s\n",
                (long long)bytes, (long long)rows, (long long)handed, qPrintable(lastId),
                sharesLast ? "yes" : "no");
    std::printf("%-34s %10s %10s\n", "", "best ms", "median ms");
    const auto line = [&](const char *what, const std::vector<double> &v) {
        std::printf("%-34s %10.1f %10.1f\n", what, best(v) * 1e3, median(v) * 1e3);
    };
    line("anchor: read the log's bytes", read);
    line("forEachRow (the scan's log pass)", pass);
    line("sharesVideoId, the last row's id", shared);
    line("sharesVideoId, an id not logged", missing);
    std::printf("pass / read: %.2fx\n", median(pass) / median(read));
    return sharesMissing ? 1 : 0;
}
