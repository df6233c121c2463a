// Loading a 100,000-row download log: the history entries and readEntries, printed beside
// Python's csv module reading the same file in the same run. Targets: each load takes at most a
// quarter of Python's time, and the process stays under 150 MB with 100,000 entries in memory.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target HistoryLoadBench
//   build/bench/HistoryLoadBench

#include "app/Defaults.h"
#include "history/HistoryEntries.h"
#include "records/CSVLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr int kRows = 100000;

// A realistic mix: social handles, quoted titles with commas and quotes, labels, checksums.
void writeLog(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray out = "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
    const char *hosts[] = {"www.youtube.com/watch?v=", "www.tiktok.com/@maker/video/", "vimeo.com/",
                           "x.com/someone/status/"};
    for (int i = 0; i < kRows; ++i) {
        const QString id = QStringLiteral("id%1x%2").arg(i, 7, 10, QLatin1Char('0')).arg(i % 97);
        const QString title = QStringLiteral("Clip %1, \"take\" %2 at the harbour").arg(i).arg(i % 13);
        const QStringList values{
            QStringLiteral("2026-%1-%2 10:%3").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
            QStringLiteral("maker%1").arg(i % 500),
            QStringLiteral("Maker %1").arg(i % 500),
            title,
            QString::fromLatin1("https://") + QString::fromLatin1(hosts[i % 4]) + id,
            QStringLiteral("2025-06-01"),
            id,
            QStringLiteral("maker%1 - Clip %2 [%3] (2025-06-01).mp4").arg(i % 500).arg(i).arg(id),
            i % 3 ? QStringLiteral("project %1").arg(i % 7) : QString(),
            QString(64, QLatin1Char('a' + i % 6)),
        };
        out += CSVLogger::formatRow(values).toUtf8();
        if (!out.endsWith('\n'))
            out += '\n';
    }
    file.write(out);
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double pythonSeconds(const QString &path)
{
    const QString script = QStringLiteral(
        "import csv,sys,time\n"
        "t=time.perf_counter()\n"
        "with open(sys.argv[1],newline='',encoding='utf-8') as f:\n"
        "    rows=list(csv.reader(f))\n"
        "print(time.perf_counter()-t)\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    python.waitForFinished(120000);
    return python.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    Defaults::shared().useFile(home.path() + QStringLiteral("/Corvantis.conf"));
    Defaults::shared().setDownloadFolderPath(home.path() + QStringLiteral("/library"));
    writeLog(CSVLogger::csvPath());

    benchmark::RegisterBenchmark("HistoryEntries::loadEntries/100k", [](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(HistoryEntries::loadEntries());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CSVLogger::readEntries/100k", [](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(CSVLogger::readEntries());
    })->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // One timed pass of each, side by side with Python, plus the memory held with the entries.
    QElapsedTimer timer;
    timer.start();
    const QList<HistoryEntry> entries = HistoryEntries::loadEntries();
    const double history = timer.nsecsElapsed() / 1e9;
    timer.restart();
    const auto rows = CSVLogger::readEntries();
    const double read = timer.nsecsElapsed() / 1e9;
    const double python = pythonSeconds(CSVLogger::csvPath());
    const double peak = peakMegabytes();
    std::printf("\nrows: %lld entries, %lld raw rows\n", qint64(entries.size()), qint64(rows.size()));
    std::printf("loadEntries %.3f s | readEntries %.3f s | python csv %.3f s\n", history, read, python);
    std::printf("ratio to python: loadEntries %.2f, readEntries %.2f (target <= 0.25)\n", history / python,
                read / python);
    std::printf("peak resident memory: %.1f MB (target < 150 MB)\n", peak);
    return 0;
}
