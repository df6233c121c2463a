// The untracked-clips scan over a generated tree of 100,000 files (nested folders, hidden files
// and folders, a bundle folder, a tenth of them media files: names logged as they stand or in
// another case, renamed files keeping a logged id, ids in another case, other brackets and
// strangers) against a generated 100,000-row log. The same scan is run in the same run by
// bench/untracked_scan.py (os.walk, the csv module, two sets and a regular expression); both must
// sort the same files the same way. Target: at most Python's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target UntrackedScanBench
//   build/bench/UntrackedScanBench
//
// Two figures of ours: the scan as the Library pane runs it (the listing and the sorting, the
// entries being the library's cache), and the same with the log read as well, which is what the
// Python twin does. Each is the best of several passes within one process, the tree in the page
// cache for both sides.

#include "BenchLog.h"
#include "BenchTiming.h"

#include "core/adoption/UntrackedScan.h"
#include "core/media/MediaExtensions.h"
#include "core/records/HistoryEntries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr int kRows = 100000;
constexpr int kFiles = 100000;
constexpr int kPasses = 5;
const char kBundles[] = "fcpxmld,fcpbundle,fcpxbundle,app,bundle,framework,plugin,photoslibrary,imovielibrary,rtfd,"
                        "logicx,band";

void touch(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
}

// 100,000 files in about 1,100 folders up to four deep; one file in ten a media file.
void writeTree(const QString &root, const EntryStore &entries)
{
    std::mt19937_64 random(20261213);
    const auto uniform = [&random](int n) { return int(random() % quint64(n)); };
    const char *const media[] = {"mp4", "MOV", "mp3", "jpg", "wav", "mkv", "PNG", "m4a"};
    const char *const other[] = {"txt", "xmp", "json", "srt", "pdf", "prproj", "cube", "aep"};
    QStringList folders;
    for (int a = 0; a < 10; ++a) {
        const QString first = root + QStringLiteral("/shoot %1").arg(a);
        folders.append(first);
        for (int b = 0; b < 10; ++b) {
            const QString second = first + QStringLiteral("/day %1").arg(b);
            folders.append(second);
            for (int c = 0; c < 10; ++c)
                folders.append(second + QStringLiteral("/card %1/%2").arg(c).arg(c % 3 ? QStringLiteral("clips")
                                                                                        : QStringLiteral("x")));
        }
    }
    folders.append(root + QStringLiteral("/.cache/thumbs"));
    folders.append(root + QStringLiteral("/edit.fcpbundle/media"));
    for (const QString &folder : std::as_const(folders))
        QDir().mkpath(folder);

    for (int i = 0; i < kFiles; ++i) {
        const QString &folder = folders.at(uniform(int(folders.size())));
        if (i % 10 != 0) {
            const QString name = i % 97 == 0 ? QStringLiteral(".note %1.txt").arg(i)
                                             : QStringLiteral("file %1.%2").arg(i).arg(QLatin1String(other[uniform(8)]));
            touch(folder + u'/' + name);
            continue;
        }
        const HistoryEntry &entry = entries.at(uniform(int(entries.size())));
        const QString ext = QLatin1String(media[uniform(8)]);
        QString name;
        switch (uniform(8)) {
        case 0: name = entry.filename; break;                       // logged as it stands
        case 1: name = entry.filename.toUpper(); break;             // logged, in another case
        case 2: name = QStringLiteral("my cut %1 [%2].%3").arg(i).arg(entry.videoId, ext); break;
        case 3: name = QStringLiteral("my cut %1 [%2].%3").arg(i).arg(entry.videoId.toLower(), ext); break;
        case 4: name = QStringLiteral("Interview %1 [2024] [%2].%3").arg(i).arg(entry.videoId, ext); break;
        case 5: name = QStringLiteral("take %1 [a.b.c.d].%2").arg(i).arg(ext); break;
        default: name = QStringLiteral("stranger %1.%2").arg(i).arg(ext); break;
        }
        if (name.isEmpty() || name.contains(u'/'))
            name = QStringLiteral("stranger %1.%2").arg(i).arg(ext);
        if (i % 103 == 0)
            name.prepend(u'.');
        touch(folder + u'/' + name);
    }
    touch(root + QStringLiteral("/.cache/thumbs/hidden.mp4"));
    touch(root + QStringLiteral("/edit.fcpbundle/media/inside.mov"));
}

QSet<QString> section(const QList<QByteArray> &lines, const QByteArray &name, const QByteArray &next)
{
    QSet<QString> paths;
    bool in = false;
    for (const QByteArray &line : lines) {
        if (line == name)
            in = true;
        else if (line == next)
            in = false;
        else if (in && !line.isEmpty())
            paths.insert(QString::fromUtf8(line));
    }
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString log = home.filePath(QStringLiteral("log.csv"));
    writeBenchLog(log, kRows);
    const EntryStore entries = HistoryEntries::loadEntriesFrom(log);
    const QString root = home.filePath(QStringLiteral("clips"));
    writeTree(root, entries);

    UntrackedScanResults results;
    const double scanOnly = bestSecondsOf(kPasses, [&] { results = UntrackedScan::run(root, entries); });
    const double withLog = bestSecondsOf(kPasses, [&] {
        results = UntrackedScan::run(root, HistoryEntries::loadEntriesFrom(log));
    });

    QStringList extensions(MediaExtensions::mediaExtensions().cbegin(), MediaExtensions::mediaExtensions().cend());
    extensions.sort();
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString out = home.filePath(QStringLiteral("python.txt"));
    QProcess script;
    script.start(python, {QStringLiteral(CORVANTIS_BENCH_DIR "/untracked_scan.py"), root, log,
                          extensions.join(u','), QLatin1String(kBundles), QString::number(kPasses), out});
    if (python.isEmpty() || !script.waitForFinished(600000) || script.exitCode() != 0) {
        std::fprintf(stderr, "untracked_scan.py did not run: %s\n", script.readAllStandardError().constData());
        return 1;
    }
    const double pythonBest = script.readAllStandardOutput().trimmed().toDouble();
    QFile theirs(out);
    if (!theirs.open(QIODevice::ReadOnly))
        return 1;
    const QList<QByteArray> lines = theirs.readAll().split('\n');
    // The two sorts order names alike but for the locale's collation of punctuation, so the
    // lists are compared as sets; the order is the listing's, tested on its own.
    const bool same = section(lines, "tracked", "untracked") == QSet<QString>(results.tracked.cbegin(), results.tracked.cend())
                      && section(lines, "untracked", "tracked")
                             == QSet<QString>(results.untracked.cbegin(), results.untracked.cend());

    std::printf("tree: %d files, %lld media listed (%lld tracked, %lld untracked); log: %d rows\n", kFiles,
                qint64(results.tracked.size() + results.untracked.size()), qint64(results.tracked.size()),
                qint64(results.untracked.size()), kRows);
    std::printf("same files on each side as Python: %s\n", same ? "yes" : "NO");
    std::printf("scan (listing + sorting, entries cached): %.1f ms (%.0f%% of Python's time)\n", scanOnly * 1e3,
                100 * scanOnly / pythonBest);
    std::printf("scan with the log read:                   %.1f ms (%.0f%% of Python's time)\n", withLog * 1e3,
                100 * withLog / pythonBest);
    std::printf("Python (os.walk, csv, sets, re):          %.1f ms; target at most 100%%\n", pythonBest * 1e3);
    return same ? 0 : 1;
}
