// One press of "download" in the real main window with a 100,000-row library log: the GUI thread's
// own time from the click until the item's row is shown in the queue and the event loop is free
// again. Target: under 16 ms of GUI time per press, and no event-loop gap over 100 ms.
//
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANTIS_BENCH=ON
//   cmake --build build --target DownloadPressBench && build/bench/DownloadPressBench [PRESSES]
//   work=$(mktemp -d) bash -c '. bench/xvfb.sh 170; build/bench/DownloadPressBench'   (an X server's
//   paint and flush costs; without a display the window paints offscreen, which costs less)
//
// Everything is the application's own: the window and its model, the real queue and pipeline,
// the real yt-dlp and ffmpeg, a clip served by Python's http.server on 127.0.0.1. Each press types
// a new address into the field and clicks the button with QTest; the playlist probe then runs
// yt-dlp, the item is queued, its row is built and painted and its download starts. The wait for
// yt-dlp is not GUI time: what is counted is the time the GUI thread spends delivering events,
// and the worst gap between the ticks of a 5 ms timer, as the stall probe counts "own" gaps. The download is cancelled after each press, so no completion (and no
// log write) falls into the next. BENCH_SPANS=1 lists the busy stretches of each press.

#include "BenchLog.h"

#include "core/base/AddressAdmission.h"
#include "core/base/Defaults.h"
#include "core/download/QueueManager.h"
#include "core/records/Library.h"
#include "core/tools/ToolInstallFlow.h"
#include "core/tools/ToolLocator.h"
#include "ui/main/ActionButtons.h"
#include "ui/main/AddressField.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowPresenter.h"
#include "ui/main/QueueListView.h"
#include "ui/main/QueueManagerBackend.h"
#include "ui/main/QueueRow.h"
#include "ui/shell/WindowNavigator.h"
#include "ui/shell/WindowOpeners.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kTickMs = 5;
// After the row is shown, the ticks go on this long: late work the press set off (the pipeline's
// first steps) shows as gaps here.
constexpr int kTailMs = 400;

// The GUI thread's time on the CPU and waiting for it, in ms, from /proc/thread-self/schedstat.
struct Sched
{
    double run = 0;
    double wait = 0;
};

// Read on the GUI thread only, through one descriptor, so that the ticks cost next to nothing.
Sched schedNow()
{
    static const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY);
    char text[128];
    const ssize_t n = fd >= 0 ? ::pread(fd, text, sizeof text - 1, 0) : -1;
    Sched sched;
    if (n <= 0)
        return sched;
    text[n] = 0;
    unsigned long long run = 0, wait = 0;
    std::sscanf(text, "%llu %llu", &run, &wait);
    sched.run = run / 1e6;
    sched.wait = wait / 1e6;
    return sched;
}

// The application object times every event it delivers on the GUI thread (outermost deliveries
// only, so that nested ones are not counted twice), leaving out the watch's own ticks: the sum is
// the GUI thread's busy time, whatever the event dispatcher.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0 || receiver == m_ignored || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++m_depth;
        // The receiver may be gone once the event is delivered (a deferred delete).
        const char *className = m_verbose ? receiver->metaObject()->className() : nullptr;
        const int type = int(event->type());
        QElapsedTimer timer;
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 ns = timer.nsecsElapsed();
        --m_depth;
        m_busyNs += ns;
        if (m_verbose && ns > 1000000)
            std::fprintf(stderr, "  busy %7.2f ms at +%.0f ms: event %d to %s\n", ns / 1e6,
                         (m_clock.nsecsElapsed() - m_markNs) / 1e6, type, className);
        return handled;
    }

    void ignore(QObject *ticker) { m_ignored = ticker; }
    // Where the listed events' times count from.
    void mark() { m_markNs = m_clock.nsecsElapsed(); }
    qint64 busyNs() const { return m_busyNs; }

private:
    int m_depth = 0;
    QObject *m_ignored = nullptr;
    qint64 m_busyNs = 0;
    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    qint64 m_markNs = 0;
    // BENCH_SPANS=1 lists every event over 1 ms, to find where a press's time goes.
    const bool m_verbose = qEnvironmentVariableIntValue("BENCH_SPANS") != 0;
};

// Times the gaps between the ticks of a precise 5 ms timer on the GUI thread; a gap's own time is
// the gap less the thread's wait in the run queue, as the stall probe counts it.
class GapWatch : public QObject
{
public:
    GapWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_clock.start();
        m_last = m_clock.nsecsElapsed() / 1e6;
        m_lastWait = schedNow().wait;
        m_timer.start();
    }
    QObject *ticker() { return &m_timer; }
    void reset() { m_worstOwn = 0; }
    double worstOwn() const { return m_worstOwn; }

private:
    void tick()
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        const double wait = schedNow().wait;
        const double own = (now - m_last) - (wait - m_lastWait);
        m_worstOwn = std::max(m_worstOwn, own);
        m_last = now;
        m_lastWait = wait;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_lastWait = 0;
    double m_worstOwn = 0;
};

// Whether a widget has been painted since it was first asked about.
class PaintSeen : public QObject
{
public:
    bool seen(QWidget *widget)
    {
        if (!m_watched.contains(widget)) {
            m_watched.insert(widget);
            widget->installEventFilter(this);
        }
        return m_painted.contains(widget);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted.insert(watched);
        return false;
    }

private:
    QSet<QObject *> m_watched;
    QSet<QObject *> m_painted;
};

struct Press
{
    double busyMs = 0;    // GUI thread on the CPU, click to free
    double worstGap = 0;  // worst own gap, click to free
    double tailGap = 0;   // worst own gap in the tail
    double wallMs = 0;    // click to free, the playlist probe's wait included
};

// Sleeps in the event loop (a timer wakes it every few ms) until `done`; processEvents with a time
// limit would spin and be counted as GUI time.
void waitUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(kTickMs);
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double worst(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    qputenv("XDG_VIDEOS_DIR", QFile::encodeName(home.path() + QStringLiteral("/Videos")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    const int presses = argc > 1 ? std::max(3, atoi(argv[1])) : 15;

    // A two-second clip served from 127.0.0.1.
    QTemporaryDir served;
    QProcess::execute(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=640x360:rate=30"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440"), QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                       QStringLiteral("-c:a"), QStringLiteral("aac"), served.filePath(QStringLiteral("clip.mp4"))});
    const int port = freePort();
    QProcess server;
    server.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                                             served.path(), QString::number(port)});
    waitUntil([port] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        return socket.waitForConnected(100);
    }, 10000);
    AddressAdmission::setLocalAddressesAllowed(true);

    // The standard file below the private home.
    Defaults settings;
    Library library{settings};
    writeBenchLog(library.logPath(), kRows);
    library.reloadEntries();
    QFuture<void> ready = library.whenEntriesReady();
    waitUntil([&ready] { return ready.isFinished(); }, 120000);

    // A library of this size has long been past the welcome card and the tour.
    settings.setOnboardingStep(3);
    QueueManager queue(library);
    ToolInstallFlow tools(ToolLocator::process(), settings, [&library] { return library.folder(); });
    // The bench opens no other window.
    WindowNavigator navigator{WindowOpeners{}};
    MainWindow window(new MainWindowPresenter(new QueueManagerBackend(&queue), &tools, library, settings),
                      navigator);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the main window was not shown");
    auto *content = qobject_cast<ContentView *>(window.centralWidget());
    QLineEdit *field = content->addressField()->lineEdit();
    QPushButton *button = content->actionButtons()->downloadButton();
    QTest::qWait(500);

    // Shown means painted: the row's first paint event has been delivered.
    PaintSeen painted;
    const auto shownRow = [content, &painted](const QString &address) {
        const QList<QueueRow *> rows = content->queueList()->rows();
        return std::any_of(rows.begin(), rows.end(), [&](QueueRow *row) {
            return row->item().url == address && painted.seen(row);
        });
    };
    GapWatch gaps;
    app.ignore(gaps.ticker());
    std::vector<Press> measured;
    for (int i = 0; i < presses; ++i) {
        const QString address = QStringLiteral("http://127.0.0.1:%1/clip.mp4?take=%2").arg(port).arg(i);
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, address);
        QTest::qWait(50);

        const auto shown = [&] { return shownRow(address); };
        if (qEnvironmentVariableIntValue("BENCH_SPANS"))
            std::fprintf(stderr, "press %d\n", i);
        gaps.reset();
        const qint64 busyBefore = app.busyNs();
        app.mark();
        QElapsedTimer wall;
        wall.start();
        QTest::mouseClick(button, Qt::LeftButton); // delivered through notify(), so timed there
        waitUntil(shown, 15000);
        if (!shown()) {
            for (const QueueItem &item : queue.items())
                std::fprintf(stderr, "%s %s\n", qPrintable(item.url), qPrintable(item.statusMessage));
            std::fprintf(stderr, "field %s\n", qPrintable(field->text()));
            qFatal("press %d: the item was never shown", i);
        }
        // Free again: a turn of the event loop after the paint that showed the row.
        bool free = false;
        QTimer::singleShot(0, [&free] { free = true; });
        waitUntil([&free] { return free; }, 60000);
        Press press;
        press.wallMs = wall.nsecsElapsed() / 1e6;
        press.busyMs = (app.busyNs() - busyBefore) / 1e6;
        press.worstGap = gaps.worstOwn();
        gaps.reset();
        QTest::qWait(kTailMs);
        press.tailGap = gaps.worstOwn();
        measured.push_back(press);

        // The download is stopped, so that the next press starts from an idle queue.
        queue.cancelCurrent();
        waitUntil([&queue] { return !queue.currentItemId(); }, 60000);
        queue.clearFinished();
        QTest::qWait(200);
    }

    std::vector<double> busy, gap, tail, wallTimes;
    for (const Press &press : measured) {
        busy.push_back(press.busyMs);
        gap.push_back(press.worstGap);
        tail.push_back(press.tailGap);
        wallTimes.push_back(press.wallMs);
    }
    std::printf("%d rows, %.1f MB log; %d presses in the real window, a new address every press\n", kRows,
                QFileInfo(library.logPath()).size() / 1048576.0, presses);
    std::printf("GUI time, click to row shown and loop free: median %7.2f ms, worst %7.2f ms\n", median(busy),
                worst(busy));
    std::printf("worst own event-loop gap in that span:      median %7.2f ms, worst %7.2f ms\n", median(gap),
                worst(gap));
    std::printf("worst own gap in the %d ms after:          median %7.2f ms, worst %7.2f ms\n", kTailMs, median(tail),
                worst(tail));
    std::printf("wall time, click to row shown (yt-dlp's playlist probe included): median %.0f ms\n",
                median(wallTimes));
    const bool met = worst(busy) < 16.0 && std::max(worst(gap), worst(tail)) < 100.0;
    std::printf("target: under 16 ms of GUI time per press, no gap over 100 ms: %s\n", met ? "met" : "NOT met");
    server.terminate();
    server.waitForFinished(3000);
    return 0;
}
