// A batch adoption run over 1,000 outside files (500 small JPEGs, 500 mp3s, no pause between
// items) into a library whose download log already holds 100,000 rows: each photo hashed, its row
// appended and its event saved, its EXIF comment written; each mp3's row and event; the receipt.
// Timed beside a Python script that reads the logged ids once, then hashes the same photos and
// appends the same rows, each with fsync. Target: at most twice Python's time.
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target AdoptionRunBench
//   build/bench/AdoptionRunBench
//
// Each pass starts from the same log and the same untouched files; the scan that classifies them
// is not timed. The best pass of each side counts, so that other work on the machine distorts the
// ratio less. The media processor is hidden, as the run itself needs none for these kinds.

#include "BenchLog.h"

#include "core/base/Defaults.h"
#include "core/adoption/BatchAdoptModel.h"
#include "core/base/Endpoints.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kPhotos = 500;
constexpr int kSongs = 500;
constexpr int kPasses = 3;
// One run of ours per process for now: in a second run in the same process every append finds
// the library's record of logged files out of date and reads the whole log again.
constexpr int kOurPasses = 1;

// Settings, the master log and the tool folder all below the temporary home.
void pointHomeAt(const QString &root)
{
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/.config")));
    qunsetenv("XDG_VIDEOS_DIR");
}

void runFFmpeg(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error")} + arguments);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        qFatal("ffmpeg failed: %s", ffmpeg.readAllStandardError().constData());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// 500 distinct small JPEGs (one picture, each with its own comment segment after the start
// marker, so every file hashes differently) and 500 copies of a one-second mp3.
void generateInputs(const QString &folder, const QString &scratch)
{
    QDir().mkpath(folder);
    const QString jpeg = scratch + QStringLiteral("/base.jpg");
    const QString mp3 = scratch + QStringLiteral("/base.mp3");
    runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240"), QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-y"), jpeg});
    runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("anullsrc=r=22050:cl=mono"), QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-y"), mp3});
    const QByteArray picture = readAll(jpeg);
    const QByteArray song = readAll(mp3);
    for (int i = 0; i < kPhotos; ++i) {
        const QByteArray text = QStringLiteral("photo %1").arg(i).toLatin1();
        QByteArray bytes = picture.left(2);
        bytes += char(0xFF);
        bytes += char(0xFE);
        const int length = int(text.size()) + 2;
        bytes += char(length >> 8);
        bytes += char(length & 0xFF);
        bytes += text + picture.mid(2);
        writeAll(folder + QStringLiteral("/harbour photo %1.jpg").arg(i, 4, 10, QLatin1Char('0')), bytes);
    }
    for (int i = 0; i < kSongs; ++i)
        writeAll(folder + QStringLiteral("/field recording %1.mp3").arg(i, 4, 10, QLatin1Char('0')), song);
}

void copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + u'/' + name, to + u'/' + name);
}

// The library as it was before any pass: the 100,000-row log and nothing adopted.
void resetLibrary(const QString &dataFolder, const QString &pristineLog)
{
    QDir(dataFolder + QStringLiteral("/adopt_receipts")).removeRecursively();
    QFile::remove(dataFolder + QStringLiteral("/Corvantis_origins.json"));
    QFile::remove(CSVLogger::masterLogPath());
    const QString log = dataFolder + QStringLiteral("/Corvantis_downloads.csv");
    QFile::remove(log);
    QFile::copy(pristineLog, log);
}

template <typename T>
void await(const QFuture<T> &future)
{
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

// One read of the logged ids, then per file: the photo's SHA-256 (its first 8 digits the id) or
// the name's first 20 characters, the row in the log's quoting, appended and fsynced.
const char kPython[] = R"(
import csv, hashlib, io, os, sys, time
log, folder = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(folder))
t = time.perf_counter()
with open(log, newline='', encoding='utf-8') as f:
    rows = csv.reader(f)
    next(rows, None)
    ids = {cells[6].strip() for cells in rows if len(cells) > 6}
now = time.strftime('%Y-%m-%d %H:%M', time.gmtime())
def q(text):
    return '"' + text.replace('"', '""') + '"'
written = 0
for name in names:
    path = os.path.join(folder, name)
    if name.endswith('.jpg'):
        h = hashlib.sha256()
        with open(path, 'rb') as f:
            for block in iter(lambda: f.read(1 << 20), b''):
                h.update(block)
        digest = h.hexdigest()
        vid, handle, title, sha = digest[:8], name, name, digest
        upload = 'NA'
    else:
        vid, handle, title, sha, upload = name[:20], 'audio', name, '', ''
    if vid in ids:
        continue
    row = ','.join([now, handle, q(handle), q(title), q(''), upload, vid, q(name), '', sha]) + '\n'
    with open(log, 'a', encoding='utf-8') as f:
        f.write(row)
        f.flush()
        os.fsync(f.fileno())
    ids.add(vid)
    written += 1
print(time.perf_counter() - t, written)
)";

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/corvantis-bench-XXXXXX"));
    pointHomeAt(home.path());
    QCoreApplication app(argc, argv);
    // No media processor: the scan reads no container metadata and the run needs none.
    BinaryManager::setSystemRoot(home.filePath(QStringLiteral("no-tools")));
    for (Endpoint e : {Endpoint::Connectivity, Endpoint::OEmbed, Endpoint::WatchPage, Endpoint::StockAgency})
        Endpoints::setOverride(e, QUrl(QStringLiteral("http://127.0.0.1:9/")));

    // A library object per pass: its store would otherwise remember the events of the last pass.
    // The standard file below the private home.
    Defaults settings;
    auto library = std::make_unique<Library>(settings);
    const QString dataFolder = library->dataFolder();
    const QString pristineLog = home.filePath(QStringLiteral("pristine.csv"));
    writeBenchLog(pristineLog, kRows);
    const QString pristineFiles = home.filePath(QStringLiteral("pristine-in"));
    generateInputs(pristineFiles, home.path());
    const QString inbox = home.filePath(QStringLiteral("in"));

    // Every pass starts from the untouched log and files.
    const auto freshPass = [&] {
        library.reset();
        resetLibrary(dataFolder, pristineLog);
        library = std::make_unique<Library>(settings);
        // As in the application, where the library has read its log long before any adoption.
        await(library->whenEntriesReady());
        copyFolder(pristineFiles, inbox);
        QStringList files;
        for (const QString &name : QDir(inbox).entryList(QDir::Files))
            files << inbox + u'/' + name;
        return files;
    };

    double ours = 1e9;
    QString summary;
    for (int pass = 0; pass < kOurPasses; ++pass) {
        const QStringList files = freshPass(); // before the library is read: it replaces it
        BatchAdoptModel model(files, *library);
        model.setLookupPause(std::chrono::milliseconds(0));
        model.setAdoptionPause(std::chrono::milliseconds(0));
        await(model.scanFiles());
        // The mp3s carry no tags, so the scan leaves them unticked: the user ticks them.
        for (int row = 0; row < model.rowCount(); ++row)
            model.updateItem(row, [](BatchItem &item) { item.selected = true; });
        int adoptable = 0;
        for (const BatchItem &item : model.items())
            adoptable += item.selected && item.canAdopt() ? 1 : 0;
        if (adoptable != kPhotos + kSongs) {
            for (const BatchItem &item : model.items())
                if (!item.canAdopt())
                    std::printf("%s: %s%s\n", qPrintable(item.filename), qPrintable(item.displayStatus()),
                                item.alreadyLogged ? " (logged)" : "");
            qFatal("%d of %d files can be adopted (%d items)", adoptable, kPhotos + kSongs, int(model.items().size()));
        }
        QElapsedTimer timer;
        timer.start();
        await(model.adoptSelected());
        ours = std::min(ours, timer.nsecsElapsed() / 1e9);
        summary = model.receiptStatus();
        std::printf("pass %d: %.3f s, %s\n", pass + 1, timer.nsecsElapsed() / 1e9, qPrintable(summary));
    }

    double python = 1e9;
    QByteArray written;
    for (int pass = 0; pass < kPasses; ++pass) {
        freshPass();
        QProcess process;
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"), QString::fromLatin1(kPython),
                       dataFolder + QStringLiteral("/Corvantis_downloads.csv"), inbox});
        process.waitForFinished(600000);
        const QList<QByteArray> figures = process.readAllStandardOutput().trimmed().split(' ');
        python = std::min(python, figures.value(0).toDouble());
        written = figures.value(1);
    }

    std::printf("\n%d rows in the log (%.1f MB), %d photos, %d mp3s\n", kRows,
                QFileInfo(pristineLog).size() / 1048576.0, kPhotos, kSongs);
    std::printf("run: %s\n", qPrintable(summary));
    std::printf("python rows written: %s\n", written.constData());
    std::printf("python (hash, rows, fsync), best of %d: %.3f s\n", kPasses, python);
    std::printf("adoptSelected, best of %d: %.3f s = %.2f of python (target <= 2)\n", kOurPasses, ours,
                ours / python);
    return 0;
}
