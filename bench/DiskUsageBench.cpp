// The statistics window's disk-usage walk over a generated library of 100,000 files, timed beside
// `find DIR -name '.*' -prune -o -type f -printf '%s\n'` over the same tree in the same run.
// Target: at most 1.5 times find's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target DiskUsageBench
//   build/bench/DiskUsageBench [FOLDER]      (FOLDER: where to build the tree; a temporary folder)
//
// The tree is a library as it grows: files in per-project folders two levels deep, the _library
// folder, proxies and thumbnails, and hidden files and folders that both sides skip. Both sides
// run on a warm cache, as the best of several passes; find runs as its own process, as it must,
// and its printed sizes are summed to check that both count the same bytes.

#include "BenchTiming.h"

#include "core/stats/DiskUsage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kFiles = 100000;
constexpr int kPasses = 7;

void makeTree(const QString &root)
{
    for (int i = 0; i < kFiles; ++i) {
        QString folder;
        if (i % 50 == 0)
            folder = QStringLiteral("/_thumbnails");
        else if (i % 101 == 0)
            folder = QStringLiteral("/.cache/frames");
        else if (i % 37 == 0)
            folder = QStringLiteral("/_proxies");
        else
            folder = QStringLiteral("/project %1/day %2").arg(i % 40).arg(i % 25);
        const QString dir = root + folder;
        QDir().mkpath(dir);
        const QString name = i % 97 == 0 ? QStringLiteral("/.clip %1.mp4").arg(i) : QStringLiteral("/clip %1.mp4").arg(i);
        QFile file(dir + name);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(file.fileName()));
        file.write(QByteArray(i % 3000, 'x'));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/disk-usage-XXXXXX")
                                   : QDir::tempPath() + QStringLiteral("/disk-usage-XXXXXX"));
    const QString root = scratch.path() + QStringLiteral("/library");
    makeTree(root);

    qint64 ours = -1;
    const double walk = bestSecondsOf(kPasses, [&] { ours = DiskUsage::totalBytes(root).value_or(-1); });

    QByteArray printed;
    const double find = bestSecondsOf(kPasses, [&] {
        QProcess process;
        process.start(QStringLiteral("/usr/bin/find"), {root, QStringLiteral("-name"), QStringLiteral(".*"),
                                                        QStringLiteral("-prune"), QStringLiteral("-o"),
                                                        QStringLiteral("-type"), QStringLiteral("f"),
                                                        QStringLiteral("-printf"), QStringLiteral("%s\\n")});
        process.waitForFinished(600000);
        printed = process.readAllStandardOutput();
    });
    qint64 theirs = 0;
    for (const QByteArray &line : printed.split('\n'))
        theirs += line.toLongLong();

    std::printf("%d files, %lld bytes counted (find: %lld)\n", kFiles, ours, theirs);
    std::printf("walk, best of %d: %.4f s\n", kPasses, walk);
    std::printf("find, best of %d processes: %.4f s\n", kPasses, find);
    std::printf("ratio %.2f (target <= 1.50)\n", walk / find);
    return ours == theirs ? 0 : 1;
}
