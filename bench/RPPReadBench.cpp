// Reading a REAPER project of 60,000 media items over 3,000 files (about 50 MB, 1.5 million
// lines), against a plain Python line parser that keeps the same things (rpp_lines.py). Target:
// the reader at most Python's time, and at most its peak memory.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target RPPReadBench
//   build/bench/RPPReadBench [RUNS]
//
// Each side reads once in a new process of its own, so that the peak memory is the read's; the
// two alternate run by run, which goes first alternating too, and the medians and the spread of
// all runs are printed.

#include "BenchFigures.h"

#include "core/timeline/RPPProjectReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The counts are tied together: 60,000 items split evenly over 40 tracks at 1,500 each, and over
// 3,000 files at 20 uses each. The division by kTracks below is an integer one, so a track count
// that doesn't divide kItems would silently write fewer items.
constexpr int kItems = 60000;
constexpr int kFiles = 3000;
constexpr int kTracks = 40;
constexpr int kDefaultRuns = 7;
// Sent by the parent and matched in main, so one binary serves as both the driver and the measured
// process.
constexpr char kChildFlag[] = "--child";

// A project as REAPER 7 writes it: each track's state, then its items, each with every line an
// item carries and its source block.
QByteArray generateProject()
{
    QByteArray rpp;
    // 64 MiB, above the roughly 50 MB that gets written, so the appends don't have to regrow and
    // copy the buffer.
    rpp.reserve(64 << 20);
    rpp += "<REAPER_PROJECT 0.1 \"7.11/linux-x86_64\" 1714000000\n  RIPPLE 0\n  GROUPOVERRIDE 0 0 0\n"
           "  AUTOXFADE 129\n  TIMEMODE 1 5 -1 30 0 0 -1\n  SAMPLERATE 48000 0 0\n"
           "  <RECORD_CFG\n    ZXZhdxgAAQ==\n  >\n";
    const int perTrack = kItems / kTracks;
    for (int track = 0; track < kTracks; ++track) {
        rpp += "  <TRACK {6B9E1A2C-" + QByteArray::number(1000 + track) + "-4C1D-9F00-1A2B3C4D5E6F}\n"
               "    NAME \"Camera " + QByteArray::number(track + 1) + "\"\n"
               "    PEAKCOL 16576\n    BEAT -1\n    AUTOMODE 0\n    VOLPAN 1 0 -1 -1 1\n    MUTESOLO 0 0 0\n"
               "    IPHASE 0\n    PLAYOFFS 0 1\n    ISBUS 0 0\n    BUSCOMP 0 0 0 0 0\n    SHOWINMIX 1 0.6667 0.5 1 0.5 0 0 0\n"
               "    FREEMODE 0\n    SEL 0\n    REC 0 0 1 0 0 0 0 0\n    VU 2\n    TRACKHEIGHT 0 0 0 0 0 0 0\n"
               "    INQ 0 0 0 0.5 100 0 0 100\n    NCHAN 2\n    FX 1\n    TRACKID {6B9E1A2C-1000-4C1D-9F00-1A2B3C4D5E6F}\n"
               "    PERF 0\n    MIDIOUT -1\n    MAINSEND 1 0\n";
        for (int i = 0; i < perTrack; ++i) {
            const int item = track * perTrack + i;
            // 7919 shares no factor with 3,000, so each run of 3,000 items visits every file once,
            // in scattered order: items 0, 1 and 2 use files 0, 1919 and 838. The largest product,
            // 59,999 * 7919, is about 475 million and still fits an int.
            const int file = (item * 7919) % kFiles;
            // Items start 2.5 s apart and last about 2.417 s, so those on one track never overlap.
            // Fourteen significant digits are just enough for the last start, 3747.5416666667, and
            // 'g' stays in plain notation over this range.
            const QByteArray position = QByteArray::number(i * 2.5 + 0.0416666667, 'g', 14);
            rpp += "    <ITEM\n      POSITION " + position + "\n      SNAPOFFS 0\n      LENGTH 2.41666666666667\n"
                   "      LOOP 0\n      ALLTAKES 0\n      FADEIN 1 0.01 0 1 0 0 0\n      FADEOUT 1 0.01 0 1 0 0 0\n"
                   "      MUTE 0 0\n      SEL 0\n      IGUID {" + QByteArray::number(100000000 + item) + "-4F89-11D3-9A0C-0305E82C3301}\n"
                   "      IID " + QByteArray::number(item + 1) + "\n"
                   "      NAME \"harbour at dusk, take " + QByteArray::number(file) + ".mp4\"\n"
                   "      VOLPAN 1 0 1 -1\n      SOFFS " + QByteArray::number(i % 500) + ".5\n"
                   "      PLAYRATE 1 1 0 -1 0 0.0025\n      CHANSRC 0\n"
                   "      GUID {" + QByteArray::number(200000000 + item) + "-4F89-11D3-9A0C-0305E82C3301}\n"
                   "      <SOURCE VIDEO\n        FILE \"/home/editor/Footage Drive/Project/@creator"
                   + QByteArray::number(file % 211) + " - harbour at dusk, take " + QByteArray::number(file)
                   + " [abcDEF" + QByteArray::number(10000 + file) + "].mp4\"\n      >\n    >\n";
        }
        rpp += "  >\n";
    }
    rpp += ">\n";
    return rpp;
}

// Does the measured read and prints one line of four fields, which run() splits at the spaces. On
// failure it prints nothing, and the parent stops for want of figures.
int readInChild(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const std::optional<RPPProjectReader::Read> read = RPPProjectReader::readFile(file);
    // Taken before the usages are added up, so the clock covers opening and reading the file but
    // not the bookkeeping for the printout.
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!read)
        return 1;
    // clipUsages holds one list of ranges for each of its entries, so the number of uses is the
    // sum of the list sizes, not the size of the container.
    qsizetype usages = 0;
    for (const QList<FrameRange> &ranges : std::as_const(read->parsed.clipUsages))
        usages += ranges.size();
    // The field order is a contract with run(): files, uses, peak in kilobytes, seconds. VmHWM is
    // Linux's high-water mark of resident memory, so it still holds the read's peak although it is
    // asked for afterwards.
    std::printf("%lld %lld %ld %.5f\n", qint64(read->parsed.files.size()), qint64(usages), statusKilobytes("VmHWM"), seconds);
    return 0;
}

struct Sample
{
    qint64 files = 0;
    qint64 items = 0;
    double peakMB = 0;
    double seconds = 0;
};

// Starts one side in a fresh process and turns its line of output into a Sample. The Python script
// has to print the same four fields as readInChild.
Sample run(const QString &program, const QStringList &arguments, const char *side)
{
    QProcess child;
    child.start(program, arguments);
    // Waits for up to five minutes. The result isn't looked at here, because the field count below
    // decides whether the run counts.
    child.waitForFinished(300000);
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    // Splitting empty output gives one empty field, so a child that couldn't start or printed
    // nothing ends the benchmark here.
    if (figures.size() != 4)
        qFatal("%s gave no figures", side);
    return {figures.at(0).toLongLong(), figures.at(1).toLongLong(), figures.at(2).toLong() / 1024.0,
            figures.at(3).toDouble()};
}

// The values must not be empty, since the smallest and largest are dereferenced; main makes at
// least one run.
void line(const char *name, const std::vector<double> &values, const char *unit)
{
    std::printf("  %-22s median %8.3f %s   spread %.3f-%.3f\n", name, median(values), unit,
                *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before the application object is created, so a child carries neither that nor the
    // generated project in its peak memory.
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0)
        return readInChild(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that isn't a number, which the lower bound turns into a single run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("feature.rpp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(generateProject()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    // Flushes what QFile still buffers, so the children find the whole project on disk.
    file.close();

    const QString script = QStringLiteral(CORVANTIS_BENCH_DIR "/rpp_lines.py");
    std::vector<double> ours, theirs, oursPeak, theirsPeak;
    // Overwritten by each run; the summary line takes its file and item counts from the last one.
    Sample reader, python;
    for (int i = 0; i < runs; ++i) {
        const auto readerRun = [&] {
            reader = run(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), path}, "the reader");
        };
        const auto pythonRun = [&] { python = run(QStringLiteral("/usr/bin/python3"), {script, path}, "python"); };
        // Even runs start with the reader, odd ones with Python, so with the default seven the
        // reader goes first four times.
        if (i % 2 == 0) {
            readerRun();
            pythonRun();
        } else {
            pythonRun();
            readerRun();
        }
        ours.push_back(reader.seconds);
        theirs.push_back(python.seconds);
        oursPeak.push_back(reader.peakMB);
        theirsPeak.push_back(python.peakMB);
    }
    std::printf("%.1f MB, %lld files, %lld item uses (python: %lld files, %lld items), %d alternating runs\n",
                QFileInfo(path).size() / 1048576.0, reader.files, reader.items, python.files, python.items, runs);
    line("RPPProjectReader", ours, "s ");
    line("python line parser", theirs, "s ");
    // Below 1.00 means that the reader was faster. The target is only printed: the exit code stays
    // 0 whatever the ratio.
    std::printf("  ratio of medians %.2f (target <= 1.00)\n", median(ours) / median(theirs));
    line("RPPProjectReader peak", oursPeak, "MB");
    line("python peak", theirsPeak, "MB");
    std::printf("  ratio of medians %.2f (target <= 1.00)\n", median(oursPeak) / median(theirsPeak));
    return 0;
}
