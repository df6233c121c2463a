// Hashing a 1 GB file: FileDigest against `openssl dgst -sha256` on the same file in the same run,
// with Qt's own SHA-256 for reference. The target is at least 0.9 of OpenSSL's throughput; the
// program exits with 1 when FileDigest falls below it.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target FileDigestBench
//   build/bench/FileDigestBench [--benchmark_repetitions=3]
//
// CORVANTIS_BENCH_FILE names an existing file to hash in place of the generated one.

#include "core/tools/FileDigest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr qint64 kFileSize = qint64(1) << 30;

QString g_file;
QString g_openssl;

QString makeFile(const QString &folder)
{
    const QString path = folder + QStringLiteral("/one-gigabyte.bin");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray block(qsizetype(1) << 20, Qt::Uninitialized);
    QRandomGenerator random(42);
    random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
    for (qint64 written = 0; written < kFileSize; written += block.size())
        file.write(block);
    return path;
}

qint64 fileSize()
{
    return QFile(g_file).size();
}

void BM_FileDigest(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FileDigest::sha256Hex(g_file));
    state.SetBytesProcessed(state.iterations() * fileSize());
}

void BM_OpenSslDgst(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess process;
        process.start(g_openssl, {QStringLiteral("dgst"), QStringLiteral("-sha256"), g_file});
        process.waitForFinished(-1);
        benchmark::DoNotOptimize(process.readAllStandardOutput());
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}

void BM_QtCryptographicHash(benchmark::State &state)
{
    for (auto _ : state) {
        QFile file(g_file);
        file.open(QIODevice::ReadOnly);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        benchmark::DoNotOptimize(hash.result());
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}

BENCHMARK(BM_FileDigest)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_OpenSslDgst)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_QtCryptographicHash)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Keeps the best throughput of every benchmark so the ratio can be judged after the run.
class ThroughputReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration) {
                double &best = best_[run.run_name.function_name];
                best = std::max(best, double(it->second));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double best(const std::string &name) const
    {
        const auto it = best_.find(name);
        return it == best_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> best_;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (g_openssl.isEmpty()) {
        std::fprintf(stderr, "openssl is not installed\n");
        return 2;
    }
    QTemporaryDir folder;
    g_file = qEnvironmentVariable("CORVANTIS_BENCH_FILE");
    if (g_file.isEmpty())
        g_file = makeFile(folder.path());
    if (g_file.isEmpty() || fileSize() <= 0) {
        std::fprintf(stderr, "cannot create the file to hash\n");
        return 2;
    }
    // Warm the page cache so every contender reads the same memory, not the disk.
    FileDigest::sha256Hex(g_file);

    ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double ours = reporter.best("BM_FileDigest");
    const double openssl = reporter.best("BM_OpenSslDgst");
    const double qt = reporter.best("BM_QtCryptographicHash");
    if (ours <= 0 || openssl <= 0)
        return 0; // a filter left one side out: nothing to compare
    const double ratio = ours / openssl;
    std::printf("\nFileDigest %.0f MB/s, openssl dgst %.0f MB/s, QCryptographicHash %.0f MB/s\n",
                ours / 1e6, openssl / 1e6, qt / 1e6);
    std::printf("FileDigest / openssl = %.2f (target >= 0.90): %s\n", ratio,
                ratio >= 0.9 ? "met" : "MISSED");
    return ratio >= 0.9 ? 0 : 1;
}
