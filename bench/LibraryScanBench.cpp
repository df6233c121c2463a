// One library scan over a folder of 20,000 media files (each a few bytes, with realistic names,
// half of them with a bracketed video id; CORVANTIS_BENCH_FILES sets another count) and a
// 100,000-row download log (CORVANTIS_BENCH_ROWS sets another count, at least the files') that
// accounts for all of them, with no media-processor run, beside a Python
// script that does the same matching: it reads the log with its csv module, lists the folder with
// os.scandir, and finds each media file's row by its name or by the video id in its brackets.
// Target: the scan takes at most half of the script's time.
//
// A second scan goes through every row one by one as well: the strict-local mode counts the logged
// files missing from the folder (all rows past the folder's 20,000), and 10,000 original-source
// keys, a quarter of them orphans, are matched against the rows. Both scans report their peak
// memory above what the process held before the scan: the scan's memory should not grow with the
// log. The folder's listing is also measured alone (its time, its peak and what it holds once
// made, above the process's start): it is the part of the scan's memory held all through the log
// pass.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target LibraryScanBench
//   build/bench/LibraryScanBench [RUNS]
//
// Cold against cold: each side scans once in a new process of its own; the two alternate run by
// run, which goes first alternating too, and the medians and spreads of all runs are printed.
#include "BenchFigures.h"
#include "BenchHome.h"
#include "BenchLog.h"

#include "core/base/Defaults.h"
#include "core/media/LibraryScan.h"
#include "core/media/LibraryScanMatch.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/OriginalSource.h"
#include "core/records/OriginalSourceStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

int benchFiles()
{
    bool ok = false;
    const int files = qEnvironmentVariableIntValue("CORVANTIS_BENCH_FILES", &ok);
    return ok && files > 0 ? files : 20000;
}

const int kFiles = benchFiles();
const int kRows = std::max(kFiles, benchRows(100000));
constexpr int kSources = 10000;
constexpr int kDefaultRuns = 7;
constexpr char kChildFlag[] = "--child";
constexpr char kRowsFlag[] = "--rows";
constexpr char kListFlag[] = "--list";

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

QString videoIdOf(int i)
{
    return i % 2 ? QString() : QStringLiteral("id%1x%2").arg(i, 7, 10, QLatin1Char('0')).arg(i % 97);
}

void writeLog(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + '\n');
    for (int i = 0; i < kRows; ++i) {
        const QString id = videoIdOf(i);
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
        file.write(CSVLogger::formatRow(LoggedRow::fromFields(values)).toUtf8() + '\n');
    }
}

void makeFolder(const QString &folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < kFiles; ++i) {
        QFile file(folder + u'/' + fileName(i));
        if (!file.open(QIODevice::WriteOnly) || file.write("\0\0\0\x18" "ftypmp42", 12) != 12)
            qFatal("cannot create %s", qPrintable(file.fileName()));
    }
}

// Original-source keys for the scan that matches them against every row: by video id and by file
// name, half of each logged (spread over the whole log) and half not.
void writeSources(const QString &folder)
{
    QFile origins(Library::dataFolderOf(folder) + QStringLiteral("/Corvantis_origins.json"));
    if (!origins.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the sources");
    OriginalSource source;
    source.keyType = QStringLiteral("video_id");
    source.title = QStringLiteral("Work");
    source.addedDate = QStringLiteral("2024-01-01 10:00");
    const QJsonObject data = source.toJson();
    const int step = std::max(1, kRows / kSources);
    for (int k = 0; k < kSources; ++k) {
        const int i = (k * step) & ~1; // an even row: one with an id
        QString key;
        switch (k % 4) {
        case 0: key = videoIdOf(i); break;
        case 1: key = QStringLiteral("filename::") + fileName(i); break;
        case 2: key = QStringLiteral("Unlogged%1").arg(k); break;
        default: key = QStringLiteral("filename::unlogged %1.mp4").arg(k); break;
        }
        const QJsonObject line{{QStringLiteral("key"), key},
                               {QStringLiteral("ts"), QStringLiteral("2024-01-01T10:00:00Z")},
                               {QStringLiteral("data"), data}};
        origins.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }
}

// What one process of either side prints: its seconds, the media files nothing accounts for, and
// (the scan's own) its peak and resident memory above what it held before, in kilobytes.
struct Figures
{
    double seconds = 0;
    qint64 unaccounted = -1;
    double peakKB = 0;
    double heldKB = 0;
};

Figures figuresOf(QProcess &process, const char *side)
{
    process.waitForFinished(1200000);
    const QList<QByteArray> figures = process.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() < 2)
        qFatal("%s gave no figures", side);
    return {figures.at(0).toDouble(), figures.at(1).toLongLong(), figures.value(2).toDouble(),
            figures.value(3).toDouble()};
}

Figures pythonRun(const QString &logPath, const QString &folder)
{
    const QString extensions = QStringList(LibraryScan::mediaExtensions().cbegin(), LibraryScan::mediaExtensions().cend())
                                   .join(u',');
    const QString script = QStringLiteral(
        "import csv,os,re,sys,time\n"
        "t=time.perf_counter()\n"
        "names=set(); ids=set()\n"
        "with open(sys.argv[1],newline='',encoding='utf-8') as f:\n"
        "    rows=csv.reader(f); next(rows)\n"
        "    for row in rows:\n"
        "        if len(row)>7: names.add(row[7].strip())\n"
        "        if len(row)>6 and row[6].strip(): ids.add(row[6].strip())\n"
        "media=set('.'+e for e in sys.argv[3].split(','))\n"
        "bracketed=re.compile(r'\\[([A-Za-z0-9_-]{6,64})\\]')\n"
        "missing=0\n"
        "for e in os.scandir(sys.argv[2]):\n"
        "    if not e.is_file(follow_symlinks=False) or os.path.splitext(e.name)[1].lower() not in media: continue\n"
        "    if e.name in names: continue\n"
        "    m=bracketed.search(e.name)\n"
        "    if m and m.group(1) in ids: continue\n"
        "    missing+=1\n"
        "print(time.perf_counter()-t, missing)\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, logPath, folder, extensions});
    return figuresOf(python, "python");
}

// `everyRow`: with the strict-local mode and the original sources, so that every row is looked at.
LibraryScan::Inputs inputsFor(Library &library, bool everyRow)
{
    LibraryScan::Inputs inputs;
    inputs.folder = library.folder();
    inputs.logPath = library.logPath();
    inputs.store = everyRow ? &library.originalSources() : nullptr;
    inputs.locationMode = everyRow ? QStringLiteral("strictLocal") : QString();
    // No media processor: every file is settled by the log.
    inputs.ffmpegPath.clear();
    return inputs;
}

// The child: one scan in this new process.
int scanInChild(Defaults &settings, bool everyRow)
{
    Library library{settings};
    const LibraryScan::Inputs inputs = inputsFor(library, everyRow);
    // The store reads its file on first use, which is the library's memory, not the scan's.
    if (inputs.store)
        inputs.store->cache();
    const long before = statusKilobytes("VmRSS");
    resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const auto outcome = LibraryScan::run(inputs);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const long peak = statusKilobytes("VmHWM");
    std::printf("%.5f %lld %ld\n", seconds, outcome ? qint64(outcome->summary.csvMissingFiles) : qint64(-1),
                peak - before);
    return 0;
}

// The child that lists the folder only: its seconds, the files listed, its peak and what the listing
// holds once made, above what the process held before.
int listInChild(Defaults &settings)
{
    Library library{settings};
    const long before = statusKilobytes("VmRSS");
    resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const std::optional<LibraryScanMatch> match = LibraryScanMatch::list(library.folder());
    const double seconds = timer.nsecsElapsed() / 1e9;
    const long held = statusKilobytes("VmRSS");
    const long peak = statusKilobytes("VmHWM");
    std::printf("%.5f %lld %ld %ld\n", seconds, match ? qint64(match->size()) : qint64(-1), peak - before,
                held - before);
    return 0;
}

void line(const char *name, const std::vector<double> &values, const char *unit = "s")
{
    std::printf("  %-34s median %8.3f %s   spread %.3f-%.3f\n", name, median(values), unit,
                *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], kChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        const std::unique_ptr<Defaults> settings = useBenchLibraryIn(QString::fromLocal8Bit(argv[2]));
        if (argc > 3 && std::strcmp(argv[3], kListFlag) == 0)
            return listInChild(*settings);
        return scanInChild(*settings, argc > 3 && std::strcmp(argv[3], kRowsFlag) == 0);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    BenchHome home;
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    Library library{*settings};
    writeLog(library.logPath());
    makeFolder(library.folder());
    writeSources(library.folder());

    // Beside the cold figures: what is left once the log's pages, the folder's entries and the
    // allocator are warm, i.e. how much of a cold scan is first touches.
    double warm = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto outcome = LibraryScan::run(inputsFor(library, false));
        warm = std::min(warm, timer.nsecsElapsed() / 1e9);
    }
    std::vector<double> ours, theirs, oursPeak, everyRow, everyRowPeak, listing, listingPeak, listingHeld;
    qint64 listed = -1;
    qint64 candidates = -1;
    qint64 everyRowCandidates = -1;
    qint64 pythonMissing = -1;
    const auto child = [&](const char *flag) {
        QProcess process;
        QStringList arguments{QString::fromLatin1(kChildFlag), home.path()};
        if (flag)
            arguments.append(QString::fromLatin1(flag));
        process.start(QCoreApplication::applicationFilePath(), arguments);
        return figuresOf(process, "the scan");
    };
    for (int i = 0; i < runs; ++i) {
        const auto scan = [&] {
            const Figures list = child(kListFlag);
            listing.push_back(list.seconds);
            listingPeak.push_back(list.peakKB / 1024);
            listingHeld.push_back(list.heldKB / 1024);
            listed = list.unaccounted;
            const Figures figures = child(nullptr);
            ours.push_back(figures.seconds);
            oursPeak.push_back(figures.peakKB / 1024);
            candidates = figures.unaccounted;
            const Figures rows = child(kRowsFlag);
            everyRow.push_back(rows.seconds);
            everyRowPeak.push_back(rows.peakKB / 1024);
            everyRowCandidates = rows.unaccounted;
        };
        const auto python = [&] {
            const Figures figures = pythonRun(library.logPath(), library.folder());
            theirs.push_back(figures.seconds);
            pythonMissing = figures.unaccounted;
        };
        if (i % 2 == 0) {
            scan();
            python();
        } else {
            python();
            scan();
        }
    }
    std::printf("%d files, %d log rows (%.1f MB), %lld files unaccounted for (python: %lld); %d alternating runs\n",
                kFiles, kRows, QFileInfo(library.logPath()).size() / 1048576.0, candidates, pythonMissing, runs);
    line("listing alone, new process", listing);
    line("listing alone: peak above start", listingPeak, "MB");
    line("listing alone: held once made", listingHeld, "MB");
    line("scan, new process", ours);
    line("scan's peak above its start", oursPeak, "MB");
    line("every row: strict-local, sources", everyRow);
    line("every row: peak above its start", everyRowPeak, "MB");
    line("python, new process", theirs);
    std::printf("  ratio of medians %.2f (target <= 0.50)\n", median(ours) / median(theirs));
    std::printf("  the scan warm in this process, best: %.3f s\n", warm);
    return candidates == 0 && everyRowCandidates == 0 && listed == kFiles ? 0 : 1;
}
