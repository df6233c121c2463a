// One press of "download" with a 100,000-row library log: the time the GUI thread spends from the
// click to the item in the queue. Target: under 16 ms (one frame).
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target DownloadPressBench
//   build/bench/DownloadPressBench
//
// Two figures in one run, for the same address, log and queue:
// - "reading the log": the press as it was before the library object, which read and folded the
//   whole log on the GUI thread, searched it for the address, queued the item and read the log's
//   labels again for the label field;
// - "library entries": the press as it is, answered from the library's entries (read once, off the
//   GUI thread, before the first press).
// Each press is timed from download() until the item is in the queue, event-loop turns included.

#include "BenchLog.h"

#include "main/DownloadDecision.h"
#include "main/MainWindowModel.h"
#include "main/QueueBackend.h"
#include "records/HistoryEntries.h"
#include "records/Library.h"
#include "tools/ToolInstallFlow.h"
#include "tools/ToolLocator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kPresses = 30;

// A queue that only keeps its items and says at once that an address is not a playlist.
class RecordingQueue final : public QueueBackend
{
public:
    QList<QueueItem> list;

    const QList<QueueItem> &items() const override { return list; }
    std::optional<QUuid> currentItemId() const override { return std::nullopt; }
    void enqueue(const QueueItem &item) override { list.append(item); }
    void remove(const QUuid &) override {}
    void retry(const QUuid &) override {}
    void cancelCurrent() override {}
    void clearFinished() override {}
    bool isImageURL(const QString &) const override { return false; }
    void downloadImage(const QString &, const QString &) override {}
    QFuture<std::optional<QList<PlaylistItem>>> checkPlaylist(const QString &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QList<PlaylistItem>>());
    }
    void injectDebugError(const QString &, const QString &) override {}
    void clearDebugError(const QString &) override {}
    void clearAllDebugItems() override {}
    std::optional<QString> mostRecentFile() const override { return std::nullopt; }
    QString mostRecentFilename() const override { return {}; }
    QString mostRecentVideoId() const override { return {}; }
    bool integrityFailed() const override { return false; }
    void setIntegrityFailed(bool) override {}
};

struct Figures
{
    double median = 0;
    double worst = 0;
};

// Times `press` until the queue has grown by one item, kPresses times.
Figures timePresses(RecordingQueue &queue, const std::function<void(int)> &press)
{
    std::vector<double> ms;
    for (int i = 0; i < kPresses; ++i) {
        const qsizetype before = queue.list.size();
        QElapsedTimer timer;
        timer.start();
        press(i);
        while (queue.list.size() == before)
            QCoreApplication::processEvents();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

QString freshAddress(int i)
{
    return QStringLiteral("https://new.example/clip/%1").arg(i);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Library library;
    writeBenchLog(library.logPath(), kRows);

    // Before: the press read the log on the GUI thread, then queued the item.
    RecordingQueue before;
    const Figures reading = timePresses(before, [&before](int i) {
        const QString address = freshAddress(i);
        const DownloadDecision decision = decideDownload(
            address, before.items(),
            [](const QString &url) -> std::optional<HistoryEntry> {
                for (const HistoryEntry &entry : HistoryEntries::loadEntries()) {
                    if (entry.url == url)
                        return entry;
                }
                return std::nullopt;
            },
            [](const QString &) { return false; });
        if (decision.kind == DownloadDecision::Kind::ProbePlaylist) {
            QueueItem item;
            item.url = address;
            before.enqueue(item);
        }
        // The label field then offered the log's labels, read again.
        benchmark::DoNotOptimize(CSVLogger::existingTags());
    });

    // Now: the window's model over the library's entries, read once as at start-up.
    QElapsedTimer loading;
    loading.start();
    library.reloadEntries();
    QFuture<void> ready = library.whenEntriesReady();
    while (!ready.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double readMs = loading.nsecsElapsed() / 1e6;

    ToolInstallFlow tools(ToolLocator::process(), [&library] { return library.folder(); });
    auto *now = new RecordingQueue;
    MainWindowModel model(now, &tools, library);
    const Figures cached = timePresses(*now, [&model](int i) {
        model.setUrlText(freshAddress(i));
        model.download();
    });

    std::printf("%d rows, %.1f MB; %d presses each, a new address every press\n", kRows,
                QFileInfo(library.logPath()).size() / 1048576.0, kPresses);
    std::printf("press of download, reading the log on the GUI thread: median %8.3f ms, worst %8.3f ms\n",
                reading.median, reading.worst);
    std::printf("press of download, from the library's entries:        median %8.3f ms, worst %8.3f ms\n",
                cached.median, cached.worst);
    std::printf("the entries' first read, off the GUI thread (once per start): %.0f ms\n", readMs);
    std::printf("target: under 16 ms per press: %s\n", cached.worst < 16.0 ? "met" : "NOT met");
    return 0;
}
