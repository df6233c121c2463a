// Throughput of reading child-process output: the line splitter alone, on progress-style lines
// and on one long unfinished line (which must stay linear), and a whole run of a child that
// writes megabytes to both streams.

#include "core/tools/ProcessLineSplitter.h"
#include "core/tools/ProcessRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype readSize = 64 * 1024;

// Hands the data over in pieces of at most 64 KiB, so a line can be cut at the edge of a piece and
// continue in the next. The last piece takes only what is left, because sliced must stay within
// the array: 100,000 bytes go as 65,536 and then 34,464.
void feedInReads(ProcessLineSplitter &splitter, const QByteArray &data)
{
    for (qsizetype at = 0; at < data.size(); at += readSize)
        splitter.feed(QByteArrayView(data).sliced(at, std::min(readSize, data.size() - at)));
    splitter.finish();
}

void splitProgressLines(benchmark::State &state)
{
    QByteArray data;
    const QByteArray line = "[download]  42.3% of ~ 120.45MiB at    3.21MiB/s ETA 00:27 (frag 12/80)\n";
    while (data.size() < 16 * 1024 * 1024)
        data += line;
    qsizetype lines = 0;
    for (auto _ : state) {
        ProcessLineSplitter splitter([&](const QString &text) { lines += !text.isNull(); });
        feedInReads(splitter, data);
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(splitProgressLines)->Unit(benchmark::kMillisecond);

void splitOneLongLine(benchmark::State &state)
{
    const QByteArray data(state.range(0) * 1024 * 1024, 'x');
    qsizetype length = 0;
    for (auto _ : state) {
        ProcessLineSplitter splitter([&](const QString &text) { length = text.size(); });
        feedInReads(splitter, data);
    }
    benchmark::DoNotOptimize(length);
    state.SetBytesProcessed(state.iterations() * data.size());
}
// The arguments are sizes in MiB. With linear work the larger one takes about four times as long
// and the byte rate stays level; rescanning the held text at each read would make the rate drop.
BENCHMARK(splitOneLongLine)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void runChildWritingBothStreams(benchmark::State &state)
{
    // The first pipeline runs in the background, so both streams are written at the same time, and
    // wait keeps the shell alive until that pipeline ends too. The "sh" passed after the script
    // becomes $0, which makes the line $1.
    const QString script = QStringLiteral(
        "yes \"$1\" | head -n 80000 & yes \"$1\" | head -n 80000 >&2; wait");
    const QString line(99, u'x');
    qsizetype lines = 0;
    for (auto _ : state) {
        ProcessRunner runner;
        QEventLoop loop;
        QFutureWatcher<int> watcher;
        QObject::connect(&watcher, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
        const auto count = [&](const QString &) { ++lines; };
        watcher.setFuture(runner.run(QStringLiteral("/bin/sh"),
                                     {QStringLiteral("-c"), script, QStringLiteral("sh"), line},
                                     {}, count, count));
        loop.exec();
    }
    benchmark::DoNotOptimize(lines);
    // Two streams of 80,000 lines, each 99 characters and a newline, make 16,000,000 bytes per
    // run. A change to the script or the line must be carried over here.
    state.SetBytesProcessed(state.iterations() * 2 * 80000 * 100);
}
BENCHMARK(runChildWritingBothStreams)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
