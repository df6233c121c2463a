// Loading a 100,000-entry perceptual-hash index and matching a fingerprint against it, timed
// beside Python's json module loading the same file in the same run. Target: loadIndex, and a
// findMatch pass over the loaded index, each take at most Python's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target PHashIndexBench
//   build/bench/PHashIndexBench
//
// Each figure is the best of several passes in one process (Python's too), so that other work on
// the machine distorts the ratio less.
//
// Measured on a shared 8-core machine under a load average of about 21: an 11.1 MB index of
// 100,001 entries; Python's json.load 1.197 s, loadIndex 0.174 s (0.15 of Python), findMatch over
// the loaded index 0.259 s (0.22 of Python).

#include "core/media/PHashIndex.h"
#include "core/media/PHashIndexFile.h"
#include "core/media/PHashManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kEntries = 100000;
constexpr int kPasses = 7;

double bestOf(const std::function<void()> &pass)
{
    double best = 1e9;
    for (int i = 0; i < kPasses; ++i) {
        QElapsedTimer timer;
        timer.start();
        pass();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// A library's worth of fingerprints: ids in the shape platforms give them, five hashes each (a few
// with fewer), durations from seconds to an hour. One entry, "target-clip", is what the probe
// below comes from.
PHashIndex::Index generateIndex(PHashManager::PHashData &probe)
{
    QRandomGenerator random(20);
    PHashIndex::Index index{{QString(PHashIndex::versionKey), QString(PHashIndex::currentVersion)}};
    for (int i = 0; i < kEntries; ++i) {
        PHashManager::PHashData data;
        const int frames = i % 17 == 0 ? 3 : 5;
        for (int f = 0; f < frames; ++f)
            data.hashes.append(random.generate64());
        data.duration = 2.0 + random.bounded(3600000) / 1000.0;
        index.insert(QStringLiteral("v%1_%2").arg(random.generate64(), 11, 36, QLatin1Char('0')).arg(i), 
                     PHashIndex::serialize(data));
    }
    probe = PHashManager::PHashData{{random.generate64(), random.generate64(), random.generate64(),
                                     random.generate64(), random.generate64()},
                                    42.0};
    PHashManager::PHashData stored = probe;
    for (quint64 &hash : stored.hashes)
        hash ^= 0x5; // two bits off
    index.insert(QStringLiteral("target-clip"), PHashIndex::serialize(stored));
    return index;
}

double pythonLoad(const QString &path)
{
    const QString script = QStringLiteral(
        "import json,sys,time\n"
        "best=1e9\n"
        "for _ in range(%1):\n"
        "    t=time.perf_counter()\n"
        "    with open(sys.argv[1],'rb') as f:\n"
        "        index=json.load(f)\n"
        "    best=min(best,time.perf_counter()-t)\n"
        "print(best, len(index))\n")
                               .arg(kPasses);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    python.waitForFinished(300000);
    const QList<QByteArray> figures = python.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 2 || figures.at(1).toInt() != kEntries + 2)
        qFatal("python did not read the index: %s", python.readAllStandardError().constData());
    return figures.at(0).toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("phash_index.json"));
    PHashManager::PHashData probe;
    if (!PHashIndex::detail::writeIndexFile(path, generateIndex(probe)))
        qFatal("cannot write %s", qPrintable(path));
    std::printf("index: %d entries, %.1f MB\n", kEntries + 1, QFileInfo(path).size() / 1e6);

    PHashIndex::Index loaded;
    const double load = bestOf([&] { loaded = PHashIndex::loadIndex(path); });
    if (loaded.size() != kEntries + 2)
        qFatal("loadIndex read %lld entries", static_cast<long long>(loaded.size()));
    std::optional<PHashManager::Match> match;
    const double find = bestOf([&] { match = PHashManager::findMatch(probe, loaded, PHashManager::clipMatchThreshold); });
    if (!match || match->videoId != QStringLiteral("target-clip"))
        qFatal("findMatch missed the target");
    const double python = pythonLoad(path);

    std::printf("python json.load, best of %d: %.3f s\n", kPasses, python);
    std::printf("loadIndex, best of %d:        %.3f s = %.2f of python (target <= 1)\n", kPasses, load,
                load / python);
    std::printf("findMatch, best of %d:        %.3f s = %.2f of python (target <= 1)\n", kPasses, find,
                find / python);
    return 0;
}
