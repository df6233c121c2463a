// One library scan over a folder of 20,000 media files (empty, with realistic names, half of them
// with a bracketed video id) and a 100,000-row download log that accounts for all of them, with
// no media-processor run, timed beside a Python script in the same run that reads the log with its
// csv module and lists the folder with os.scandir. Target: the scan takes at most half of the
// script's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target LibraryScanBench
//   build/bench/LibraryScanBench
//
// Both sides are timed as the best of several passes (the script's in fresh processes), so that
// other work on the machine distorts the ratio less.

#include "BenchHome.h"

#include "media/LibraryScan.h"
#include "records/CSVLogger.h"
#include "records/Library.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFiles = 20000;
constexpr int kRows = 100000;
constexpr int kPasses = 7;

QString fileName(int i)
{
    const QString uploaded = QStringLiteral("20%1-%2-%3")
                                 .arg(15 + (i / 7) % 11)
                                 .arg(1 + (i / 3) % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    const QString handle = QStringLiteral("maker%1").arg(i % 500);
    if (i % 2)
        return QStringLiteral("%1 - Clip %2, at the harbour (%3).mp4").arg(handle).arg(i).arg(uploaded);
    return QStringLiteral("%1 - Clip %2 [id%3x%4] (%5).mp4")
        .arg(handle)
        .arg(i)
        .arg(i, 7, 10, QLatin1Char('0'))
        .arg(i % 97)
        .arg(uploaded);
}

void writeLog(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + '\n');
    for (int i = 0; i < kRows; ++i) {
        const QString id = i % 2 ? QString() : QStringLiteral("id%1x%2").arg(i, 7, 10, QLatin1Char('0')).arg(i % 97);
        const QStringList values{
            QStringLiteral("2026-%1-%2 10:%3")
                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                .arg(i % 60, 2, 10, QLatin1Char('0')),
            QStringLiteral("maker%1").arg(i % 500),
            QStringLiteral("Maker %1 café").arg(i % 500),
            QStringLiteral("Clip %1, \"take\" %2 at the harbour").arg(i).arg(i % 13),
            QStringLiteral("https://www.example-video.com/watch?v=%1").arg(i),
            QStringLiteral("20240101"),
            id,
            fileName(i),
            i % 3 ? QStringLiteral("project %1").arg(i % 7) : QString(),
            QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex()),
        };
        file.write(CSVLogger::formatRow(values).toUtf8() + '\n');
    }
}

void makeFolder(const QString &folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < kFiles; ++i) {
        QFile file(folder + u'/' + fileName(i));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(file.fileName()));
    }
}

double pythonSeconds(const QString &logPath, const QString &folder)
{
    const QString script = QStringLiteral(
        "import csv,os,sys,time\n"
        "t=time.perf_counter()\n"
        "with open(sys.argv[1],newline='',encoding='utf-8') as f:\n"
        "    rows=list(csv.reader(f))\n"
        "names=[e.name for e in os.scandir(sys.argv[2]) if e.is_file(follow_symlinks=False)]\n"
        "print(time.perf_counter()-t, len(rows), len(names))\n");
    double best = 1e9;
    for (int i = 0; i < kPasses; ++i) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, logPath, folder});
        python.waitForFinished(120000);
        const QList<QByteArray> figures = python.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() == 3)
            best = std::min(best, figures.at(0).toDouble());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    home.useLibrary();
    Library library;
    writeLog(library.logPath());
    makeFolder(library.folder());

    LibraryScan::Inputs inputs;
    inputs.folder = library.folder();
    inputs.logPath = library.logPath();
    inputs.store = &library.originalSources();
    // No media processor: every file is settled by the log.
    inputs.ffmpegPath.clear();

    double best = 1e9;
    qint64 candidates = -1;
    for (int i = 0; i < kPasses; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto outcome = LibraryScan::run(inputs);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        candidates = outcome ? outcome->summary.csvMissingFiles : -1;
    }
    double index = 1e9;
    for (int i = 0; i < kPasses; ++i) {
        QElapsedTimer timer;
        timer.start();
        const LoggedIndex read = LoggedIndex::read(inputs.logPath);
        index = std::min(index, timer.nsecsElapsed() / 1e9);
    }
    const double python = pythonSeconds(library.logPath(), library.folder());
    std::printf("%d files, %d log rows (%.1f MB), %lld files unaccounted for\n", kFiles, kRows,
                QFileInfo(library.logPath()).size() / 1048576.0, candidates);
    std::printf("scan, best of %d: %.3f s, of which reading the log into its index %.3f s\n", kPasses, best, index);
    std::printf("python csv + os.scandir, best of %d processes: %.3f s\n", kPasses, python);
    std::printf("ratio %.2f (target <= 0.50)\n", best / python);
    return candidates == 0 ? 0 : 1;
}
