// A download completing into a 100,000-row library log: how long the GUI thread is held from the
// engine's end until the row is appended and the library's entries hold it again after their
// re-read. Target: no single stretch over 16 ms (one frame).
//
//   cmake -S . -B build -G Ninja -DCORVANTIS_BENCH=ON && cmake --build build --target CompletionBench
//   build/bench/CompletionBench
//
// The completion runs as the queue runs it: the checksum and the append on a worker thread, the
// answer handed to the GUI thread. Every event the GUI thread handles in that time is timed where
// the application delivers it (notify), so the figures are the GUI thread's own work, whatever
// the workers do. Three cases: a new video id, a new id that appears inside ids already logged
// (a text search of the log would find it there), and an id already logged for the same file.

#include "BenchHome.h"
#include "BenchLog.h"

#include "core/base/Defaults.h"
#include "core/download/DownloadCompletion.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 9;

// The application object that times every event it delivers on the GUI thread.
class TimingApplication final : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;

    bool timing = false;
    double longestMs = 0;
    double longestCpuMs = 0; // the same stretch in the thread's own processor time, without preemption
    double totalMs = 0;

    static double threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!timing || QThread::currentThread() != thread())
            return QCoreApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        const bool handled = QCoreApplication::notify(receiver, event);
        const double ms = timer.nsecsElapsed() / 1e6;
        longestCpuMs = std::max(longestCpuMs, threadCpuMs() - cpuStart);
        if (qEnvironmentVariableIsSet("COMPLETION_BENCH_TRACE") && ms > 5)
            std::fprintf(stderr, "  %.1f ms: event %d to %s\n", ms, int(event->type()), receiver->metaObject()->className());
        longestMs = std::max(longestMs, ms);
        totalMs += ms;
        return handled;
    }
};

struct Figures
{
    double longestMs = 0;
    double longestCpuMs = 0;
    double totalMs = 0;
    double appendedAfterMs = 0; // wall time until the library's entries first changed
};

// One completion, as QueueManager::complete runs it, until the entries were read again.
Figures complete(TimingApplication &app, Library &library, const QString &videoId, int serial, bool alreadyLogged = false)
{
    DownloadCompletion::FinishedFile file;
    file.itemUrl = QStringLiteral("https://www.youtube.com/watch?v=") + videoId;
    file.videoId = videoId;
    file.title = QStringLiteral("Bench clip %1").arg(serial);
    file.uploadDate = QStringLiteral("2024-01-01");
    file.handle = QStringLiteral("benchmaker");
    file.displayName = QStringLiteral("Bench Maker");
    file.provenanceAddress = file.itemUrl;
    file.libraryFolder = library.folder();
    file.filename = QStringLiteral("benchmaker - Bench clip [%1] (2024-01-01).mp4").arg(videoId);
    QFile media(file.path());
    if (!media.open(QIODevice::WriteOnly) || media.write(QByteArray(1 << 20, 'v')) != (1 << 20))
        qFatal("cannot write the finished file");
    media.close();

    int changes = 0;
    bool answered = false;
    QElapsedTimer wall;
    double appendedAfter = 0;
    const auto connection = QObject::connect(&library, &Library::entriesChanged, &app, [&] {
        if (++changes == 1)
            appendedAfter = wall.nsecsElapsed() / 1e6;
    });
    app.longestMs = app.longestCpuMs = app.totalMs = 0;
    app.timing = true;
    wall.start();
    QtConcurrent::run([library = &library, file] {
        return DownloadCompletion::record(library->log(), library->originalSources(), file,
                                          DownloadCompletion::settleAndChecksum(file));
    })
        .then(&app, [&](CSVLogger::LogOutcome) { answered = true; });
    // A new row is in the entries at once, then the re-read replaces them; an already logged one
    // only gets the re-read.
    const int expected = alreadyLogged ? 1 : 2;
    QElapsedTimer limit;
    limit.start();
    while ((!answered || changes < expected) && limit.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (changes < expected)
        qFatal("%s: the library did not take the row within 120 s", qPrintable(videoId));
    // Whatever the change leaves to be done later on the GUI thread is counted too.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    app.timing = false;
    QObject::disconnect(connection);
    return {app.longestMs, app.longestCpuMs, app.totalMs, appendedAfter};
}

void report(const char *name, std::vector<Figures> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Figures &a, const Figures &b) { return a.longestMs < b.longestMs; });
    const Figures &median = runs.at(runs.size() / 2);
    double worstCpu = 0;
    for (const Figures &run : runs)
        worstCpu = std::max(worstCpu, run.longestCpuMs);
    std::printf("%-32s longest GUI stretch: median %6.2f ms, worst %6.2f ms (processor time: median %5.2f, worst %5.2f);"
                " GUI total %6.2f ms; entries changed after %6.1f ms\n",
                name, median.longestMs, runs.back().longestMs, median.longestCpuMs, worstCpu, median.totalMs,
                median.appendedAfterMs);
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    TimingApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    Library library{*settings};
    writeBenchLog(library.logPath(), kRows);
    library.reloadEntries();
    while (!library.entriesReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("%lld entries in the library\n", qint64(library.entries().size()));

    std::vector<Figures> fresh, inside, logged;
    for (int i = 0; i < kRuns; ++i) {
        fresh.push_back(complete(app, library, QStringLiteral("newclip%1q").arg(i), i));
        // A piece of a logged id, not logged on its own.
        const QString part = library.entries().at(1000 * (i + 1)).videoId.mid(2, 6);
        inside.push_back(complete(app, library, part, i));
        logged.push_back(complete(app, library, QStringLiteral("newclip%1q").arg(i), i, true));
    }
    report("new video id", fresh);
    report("new id inside logged ids", inside);
    report("id already logged for the file", logged);
    std::printf("target: longest GUI stretch < 16 ms\n");
    return 0;
}
