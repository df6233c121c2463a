// Moving a 2,000-file, 1 GB library from tmpfs (/dev/shm) to a folder on disk, where every entry
// has to be copied: LibraryMove::run beside `mv -t` of an identical tree, in one run.
// Target: at most 1.1 times mv's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target LibraryMoveBench
//   build/bench/LibraryMoveBench [disk folder]     (default: the system's temporary folder)
//
// The library: 1,498 clips of 64 KiB to 1 MiB and more at the top, `_library` (the log, the source
// store, 400 thumbnails) and `_proxies` (100 proxies). Each round makes both trees afresh,
// flushes the disk (not timed) and times one move each, alternating which goes first; the figures
// are the best of the rounds. Neither move waits for the data to reach the disk.

#include "core/base/Defaults.h"
#include "core/libraryfolder/LibraryMove.h"
#include "core/records/Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

constexpr int kRounds = 3;
constexpr qint64 kTotal = 1LL << 30;

void writeSized(const QString &path, qint64 size, const QByteArray &noise, qint64 offset)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    while (size > 0) {
        const qint64 start = offset % (noise.size() / 2);
        const qint64 n = std::min<qint64>(size, noise.size() / 2);
        file.write(noise.constData() + start, n);
        size -= n;
        offset += 7919;
    }
}

// The same tree every time for the same seed; returns its file count.
int makeLibrary(const QString &root, const QByteArray &noise)
{
    std::mt19937_64 random(51);
    QDir().mkpath(root + QStringLiteral("/_library/thumbnails"));
    QDir().mkpath(root + QStringLiteral("/_proxies"));
    int files = 0;
    qint64 used = 0;
    const auto put = [&](const QString &path, qint64 size) {
        writeSized(path, size, noise, qint64(random() % 1000003));
        used += size;
        ++files;
    };
    put(root + QStringLiteral("/_library/Corvantis_downloads.csv"), 1 << 20);
    put(root + QStringLiteral("/_library/Corvantis_origins.json"), 200 << 10);
    for (int i = 0; i < 400; ++i)
        put(root + QStringLiteral("/_library/thumbnails/%1.jpg").arg(i), 16 << 10);
    for (int i = 0; i < 100; ++i)
        put(root + QStringLiteral("/_proxies/clip %1_proxy.mov").arg(i), 2 << 20);
    // The clips share what is left: sizes spread from small to large, the last one taking the rest.
    const int clips = 2000 - files;
    const qint64 left = kTotal - used;
    QList<double> weights;
    double sum = 0;
    for (int i = 0; i < clips; ++i) {
        weights.append(0.1 + double(random() % 1000) / 500.0);
        sum += weights.last();
    }
    qint64 given = 0;
    for (int i = 0; i < clips; ++i) {
        const qint64 size = i + 1 == clips ? left - given : qint64(double(left) * weights.at(i) / sum);
        given += size;
        put(root + QStringLiteral("/maker%1 - clip %2 [id%3] (2024-05-01).mp4").arg(i % 97).arg(i).arg(i), size);
    }
    return files;
}

void flushDisk()
{
    QProcess::execute(QStringLiteral("sync"), {});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir shm(QStringLiteral("/dev/shm/corvantis-move-bench-XXXXXX"));
    const QString diskBase = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir disk(diskBase + QStringLiteral("/corvantis-move-bench-XXXXXX"));
    if (!shm.isValid() || !disk.isValid()) {
        std::fprintf(stderr, "no room in /dev/shm or %s\n", qPrintable(diskBase));
        return 1;
    }
    qputenv("HOME", QFile::encodeName(disk.path()));
    Defaults settings(disk.filePath(QStringLiteral("Corvantis.conf")));
    Library library{settings};

    QByteArray noise(8 << 20, Qt::Uninitialized);
    std::mt19937_64 random(7);
    for (qsizetype i = 0; i + 8 <= noise.size(); i += 8) {
        const quint64 value = random();
        std::memcpy(noise.data() + i, &value, 8);
    }

    double ours = 1e9;
    double mv = 1e9;
    int files = 0;
    bool allMoved = true;
    for (int round = 0; round < kRounds; ++round) {
        const QString source = shm.filePath(QStringLiteral("library"));
        const QString oursTarget = disk.filePath(QStringLiteral("ours"));
        const QString mvTarget = disk.filePath(QStringLiteral("mv"));
        const auto runOurs = [&] {
            files = makeLibrary(source, noise);
            library.storeFolder(source);
            flushDisk();
            QElapsedTimer timer;
            timer.start();
            const LibraryMove::Result result = LibraryMove::run(library, oursTarget, {});
            ours = std::min(ours, timer.nsecsElapsed() / 1e9);
            allMoved = allMoved && result.outcome == LibraryMove::Outcome::Moved && result.moved == result.total;
            QDir(oursTarget).removeRecursively();
            flushDisk();
        };
        const auto runMv = [&] {
            makeLibrary(source, noise);
            QDir().mkpath(mvTarget);
            flushDisk();
            QStringList arguments{QStringLiteral("-t"), mvTarget, QStringLiteral("--")};
            for (const QString &name : QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                arguments.append(source + u'/' + name);
            QElapsedTimer timer;
            timer.start();
            if (QProcess::execute(QStringLiteral("mv"), arguments) != 0)
                allMoved = false;
            mv = std::min(mv, timer.nsecsElapsed() / 1e9);
            QDir(mvTarget).removeRecursively();
            QDir(source).removeRecursively();
            flushDisk();
        };
        if (round % 2 == 0) {
            runOurs();
            runMv();
        } else {
            runMv();
            runOurs();
        }
    }
    std::printf("library: %d files, %lld MiB, from /dev/shm to %s; every entry moved: %s\n", files,
                kTotal >> 20, qPrintable(diskBase), allMoved ? "yes" : "NO");
    std::printf("move: %.0f ms here, %.0f ms mv (%.2f times mv's time; target at most 1.1)\n", ours * 1e3,
                mv * 1e3, ours / mv);
    return allMoved ? 0 : 1;
}
