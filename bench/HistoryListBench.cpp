// The history list over a 100,000-row log (the log of BenchLog.h), 10,000 original sources and
// a tenth of the logged files present (every one with CORVANTIS_BENCH_PRESENT=all), offscreen.
// Targets:
//  (1) a fresh process opening the history list until its first rows are painted takes at most
//      the time of a fresh Python process reading the log with its csv module;
//  (2) a four-letter search typed key by key, then cleared: under 16 ms of GUI-thread time per
//      keystroke and per turn that shows a worker's answer, and the filter pass at most half of
//      Python's lower-case substring tests over the same entries;
//  (3) a "Title" click, select-all and a page of scrolling: under 16 ms each;
//  (4) the list opened again over the library already read (a window opened after start-up):
//      its first rows painted within 1 s.
//
//   cmake --build build --target HistoryListBench && QT_QPA_PLATFORM=offscreen build/bench/HistoryListBench [RUNS]
//   (`split` for where the memory goes; `prepare HOME` keeps a home for `--child HOME` / `--split HOME`;
//   CORVANTIS_BENCH_TRACE=1 stamps the child's steps with its resident size and when it peaked,
//   CORVANTIS_BENCH_UNTIL_IDLE=1 ends it there)

#include "BenchFigures.h"
#include "BenchHome.h"
#include "BenchLog.h"
#include "TimedApplication.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/FreedMemory.h"
#include "core/history/FoundFiles.h"
#include "core/history/HistoryFileLookup.h"
#include "core/history/HistoryFilter.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryRowList.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/history/HistoryTabView.h"
#include "ui/shell/WindowNavigator.h"
#include "ui/shell/WindowOpeners.h"
#include "ui/shell/WindowServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <memory>
#include <cstdio>
#include <vector>

namespace {

const int kRows = benchRows(100000);
constexpr int kSources = 10000;
const char kQuery[] = "harb";

// Every how many entries one has its file in the library folder: a tenth by default, every one
// for a library whose files are all there (what the files found cost at their most).
int presentEvery()
{
    return qgetenv("CORVANTIS_BENCH_PRESENT") == "all" ? 1 : 10;
}

void prepareHome(const QString &home)
{
    useBenchLibraryIn(home);
    const QString library = home + QStringLiteral("/library");
    const QString log = Library::logPathIn(library);
    writeBenchLog(log, kRows);
    const EntryStore entries = HistoryEntries::loadEntriesFrom(log);
    QFile origins(Library::dataFolderOf(library) + QStringLiteral("/Corvantis_origins.json"));
    if (!origins.open(QIODevice::WriteOnly))
        qFatal("cannot write the sources");
    const int every = presentEvery();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const HistoryEntry &entry = entries.at(i);
        if (i % every == 0) {
            // Empty, and without QFile's checks: a million of them are made for one figure.
            const int made = ::open(QFile::encodeName(library + QLatin1Char('/') + entry.filename).constData(),
                                    O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (made >= 0)
                ::close(made);
        }
        if (i < kSources * 10 && i % 10 == 5) {
            OriginalSource source;
            source.keyType = QStringLiteral("video_id");
            source.title = QStringLiteral("Work ") + QString::number(i);
            source.notes = QStringLiteral("note ") + entry.title;
            source.addedDate = QStringLiteral("2024-01-01 10:00");
            const QJsonObject line{{QStringLiteral("key"), entry.videoId},
                                   {QStringLiteral("ts"), QStringLiteral("2024-01-01T10:00:00Z")},
                                   {QStringLiteral("data"), source.toJson()}};
            origins.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        }
    }
}

// Sleeps until the next events and handles them. Given a time, processEvents() does not wait at
// all: a loop of it kept the GUI thread busy, taking a core from the workers it waited for.
void awaitEvents()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// A history list shown until its first rows are drawn.
std::unique_ptr<HistoryTabView> openHistory(Library &library, LibraryWatcher &watcher)
{
    // The list opens no other window here.
    static WindowNavigator navigator{WindowOpeners{}};
    auto view = std::make_unique<HistoryTabView>(new HistoryTabPresenter(
        {library, watcher, library.settings(), DiagnosticsManager::shared(), navigator}, new HistoryListModel(library)));
    view->resize(900, 700);
    view->show();
    while (view->model()->rowCount() == 0)
        awaitEvents();
    view->rows()->viewport()->repaint();
    return view;
}

// With CORVANTIS_BENCH_TRACE set, the resident size sampled every two milliseconds until the
// list was used (or until idle, with CORVANTIS_BENCH_UNTIL_IDLE) and stamped at each step of the
// chain, to find what stands at the peak.
struct Trace
{
    QElapsedTimer since;
    std::atomic<bool> stop{false};
    std::atomic<long> peakKB{0};
    std::atomic<double> peakAtMs{0};
    std::thread sampler;

    Trace()
    {
        since.start();
        sampler = std::thread([this] {
            while (!stop.load()) {
                const long kb = statusKilobytes("VmRSS");
                if (kb > peakKB.load()) {
                    peakKB.store(kb);
                    peakAtMs.store(msSince(since));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~Trace()
    {
        stop.store(true);
        sampler.join();
    }
    void stamp(const char *what)
    {
        std::fprintf(stderr, "trace %8.1f ms  %-28s resident %7.1f MB  high %7.1f MB  (sampled peak %.1f MB at %.1f ms)\n",
                     msSince(since), what, statusKilobytes("VmRSS") / 1024.0, statusKilobytes("VmHWM") / 1024.0,
                     peakKB.load() / 1024.0, peakAtMs.load());
    }
};

// The child: opens the list, prints "painted" as soon as its first rows are drawn, then times
// the interactions and prints them.
int child(int argc, char **argv, const QString &home)
{
    QElapsedTimer started;
    started.start();
    TimedApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = useBenchLibraryIn(home);
    Library library{*settings};
    std::unique_ptr<Trace> trace;
    // Stamps until idle, where the trace ends.
    const auto stamp = [&trace](const char *what) {
        return [&trace, what] {
            if (trace)
                trace->stamp(what);
        };
    };
    if (qEnvironmentVariableIsSet("CORVANTIS_BENCH_TRACE")) {
        trace = std::make_unique<Trace>();
        QObject::connect(&library, &Library::newestEntriesRead, stamp("newest read"));
        QObject::connect(&library, &Library::unindexedEntriesRead, stamp("whole read, unindexed"));
        QObject::connect(&library, &Library::entriesChanged, stamp("library installed"));
    }
    LibraryWatcher watcher(library);
    if (trace)
        QObject::connect(&watcher, &LibraryWatcher::integritySummaryChanged, stamp("the watcher's scan published"));
    const std::unique_ptr<HistoryTabView> opened = openHistory(library, watcher);
    if (trace) {
        trace->stamp("first rows");
        QObject::connect(opened->model(), &HistoryListModel::filesResolved, stamp("files resolved"));
        QObject::connect(opened->model(), &HistoryListModel::menuChoicesChanged, stamp("choices"));
        QObject::connect(opened->model(), &HistoryListModel::answered, stamp("answered"));
    }
    HistoryTabView &view = *opened;
    std::printf("painted\n");
    std::fflush(stdout);

    HistoryListModel &model = *view.model();
    while (!model.filesReady() || model.answering())
        awaitEvents();
    // Idle: the list has all it prepares; what is resident now is what an open history costs.
    const double readyMs = msSince(started);
    if (trace) {
        trace->stamp("idle");
        if (qEnvironmentVariableIsSet("CORVANTIS_BENCH_UNTIL_IDLE"))
            return 0;
    }
    const auto traced = [&trace](const char *what) {
        if (trace)
            trace->stamp(what);
    };
    const long residentKB = statusKilobytes("VmRSS");
    std::fprintf(stderr, "peak until idle: %.1f MB\n", statusKilobytes("VmHWM") / 1024.0);
    // On a shared machine the wall clock until idle counts other processes' turns too: the
    // processor time the process took until then does not.
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::fprintf(stderr, "processor time until idle: %.0f ms\n", double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);

    const auto timed = [&view](const std::function<void()> &action) {
        QElapsedTimer timer;
        timer.start();
        action();
        view.rows()->viewport()->repaint();
        QCoreApplication::processEvents();
        return msSince(timer);
    };
    // A long list is answered by a worker: the list keeps the rows it shows until the answer is
    // shown, and what showing it costs (the model's swap, the view's layout in batches, the paint)
    // falls on the GUI thread in turns of their own, timed by the application.
    std::vector<double> answeredIn;
    const auto awaitAnswer = [&view, &model, &answeredIn](const QElapsedTimer &since) {
        while (model.answering())
            awaitEvents();
        view.rows()->viewport()->repaint();
        answeredIn.push_back(msSince(since));
    };
    // Until the view has laid out and painted what arrived last.
    const auto settle = [&view] {
        view.rows()->viewport()->update();
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    std::vector<double> keys;
    std::vector<double> modelShares; // the model's own update, without the view's layout and paint
    QString typed;
    const auto key = [&](const QString &text) {
        double model_ms = 0;
        QElapsedTimer since;
        since.start();
        // The keystroke's own turn: the search set and the list repainted. What follows (the
        // answer, the view's layout, the paint) comes in turns of its own, each timed by `app`.
        // Both by the GUI thread's own time on the processor: on a shared machine the wall clock
        // also counts the turns other processes took.
        const double turn = threadCpuMs();
        model.setSearchText(text);
        model_ms = threadCpuMs() - turn;
        view.rows()->viewport()->repaint();
        keys.push_back(threadCpuMs() - turn);
        modelShares.push_back(model_ms);
        awaitAnswer(since);
    };
    app.worstTurnMs = 0;
    for (const char letter : QByteArray(kQuery)) {
        typed += QLatin1Char(letter);
        key(typed);
    }
    key(QString());
    settle();
    traced("typed and cleared");
    for (size_t i = 0; i < keys.size(); ++i)
        std::fprintf(stderr, "  key %zu: turn %.2f ms (model %.2f ms), answered after %.1f ms\n", i, keys[i],
                     modelShares[i], answeredIn[i]);
    const size_t worst = size_t(std::max_element(keys.begin(), keys.end()) - keys.begin());
    const double worstTurn = std::max(keys[worst], app.worstTurnMs);
    std::fprintf(stderr, "worst keystroke: %.2f ms, of which the model %.2f ms; worst turn while typing %.2f ms (%s)\n",
                 keys[worst], modelShares[worst], app.worstTurnMs, app.worstTurnWhat.constData());

    QElapsedTimer titleSince;
    titleSince.start();
    app.worstTurnMs = 0;
    double title = timed([&model] { model.clickHeader(HistoryFilter::SortColumn::Title); });
    awaitAnswer(titleSince);
    settle();
    title = std::max(title, app.worstTurnMs);
    traced("\"Title\" answered");
    std::fprintf(stderr, "\"Title\" answered %.1f ms after the click\n", answeredIn.back());
    const double selectAll = timed([&model] { model.setAllShownChecked(true); });
    std::vector<double> pages;
    for (int i = 0; i < 10; ++i) {
        pages.push_back(timed([&view] {
            QScrollBar *bar = view.rows()->verticalScrollBar();
            bar->setValue(bar->value() + bar->pageStep());
        }));
    }
    traced("paged");
    trace.reset();
    const long peakKB = statusKilobytes("VmHWM");
    // The filter pass alone, over the same entries, with what a search index costs at rest: after
    // the peak was read, for the program never holds a second index.
    std::vector<double> passes;
    {
        const long beforeIndexKB = statusKilobytes("VmRSS");
        const HistoryFilter::Index index(model.entries(), library.originalSources().cache());
        FreedMemory::release();
        std::fprintf(stderr, "search index: %lld rows of %lld keep a lower-cased copy; resident size %+.1f MB\n",
                     qlonglong(index.copiedRows()), qlonglong(index.size()),
                     (statusKilobytes("VmRSS") - beforeIndexKB) / 1024.0);
        for (int i = 1; i <= 4; ++i) {
            HistoryFilter::Query query;
            query.searchText = QString::fromLatin1(kQuery, i);
            QElapsedTimer timer;
            timer.start();
            const auto rows = HistoryFilter::filtered(model.entries(), index, query);
            passes.push_back(msSince(timer));
            Q_UNUSED(rows);
        }
    }
    // The history opened again over the library already read, as a window opened after start-up:
    // until its first rows are drawn, and until it is idle.
    QElapsedTimer reopened;
    reopened.start();
    const std::unique_ptr<HistoryTabView> again = openHistory(library, watcher);
    const double reopenedMs = msSince(reopened);
    while (!again->model()->filesReady())
        awaitEvents();
    const double reopenedIdleMs = msSince(reopened);
    std::printf("%zu %.3f %.3f %.3f %.3f %.3f %.3f %.1f %.1f %.1f %.1f %.1f\n", size_t(model.rowCount()),
                worstTurn, median(keys), median(passes), title, selectAll,
                *std::max_element(pages.begin(), pages.end()), readyMs, residentKB / 1024.0,
                peakKB / 1024.0, reopenedMs, reopenedIdleMs);
    return 0;
}


// What the allocator holds in use, in megabytes: what a step keeps is the difference.
double heldMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1048576.0;
}

// The resident peak from now on: the kernel's high-water mark starts again at the resident size.
void restartPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Where an open list's memory goes: each part of the preparation made on its own over the
// library's entries, what it keeps and the peak while it is made.
int split(int argc, char **argv, const QString &home)
{
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = useBenchLibraryIn(home);
    Library library{*settings};
    library.whenEntriesReady();
    while (!library.entriesReady())
        awaitEvents();
    const EntryStore entries = library.entries();
    const HistoryFilter::SourceSnapshot sources = library.originalSources().cache();
    FreedMemory::release();
    std::fprintf(stderr, "library settled: resident %.1f MB, held %.1f MB\n", statusKilobytes("VmRSS") / 1024.0,
                 heldMB());
    const auto step = [](const char *what, const std::function<void()> &make) {
        FreedMemory::release();
        const double held = heldMB();
        const long resident = statusKilobytes("VmRSS");
        restartPeak();
        // What is allocated at most, sampled: a peak of the resident size far above it is memory
        // freed but not given back, rather than memory in use.
        std::atomic<bool> made{false};
        std::atomic<double> heldPeak{held};
        std::thread sampler([&made, &heldPeak] {
            while (!made.load()) {
                heldPeak.store(std::max(heldPeak.load(), heldMB()));
                // Not oftener: each look walks the allocator's lists under its locks.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        QElapsedTimer timer;
        timer.start();
        make();
        const double ms = msSince(timer);
        made.store(true);
        sampler.join();
        const long peak = statusKilobytes("VmHWM");
        FreedMemory::release();
        std::fprintf(stderr, "  %-34s keeps %7.1f MB, peak %+7.1f MB over the resident size (in use %+7.1f MB), %7.0f ms\n",
                     what, heldMB() - held, (peak - resident) / 1024.0, heldPeak.load() - held, ms);
    };
    std::optional<HistoryFilter::Index> index;
    step("search index", [&] { index.emplace(entries, sources); });
    std::fprintf(stderr, "    (%lld rows keep a lower-cased copy)\n", qlonglong(index->copiedRows()));
    std::optional<HistoryFileLookup::Listing> listing;
    step("folder listing and its tables", [&] {
        // As the list makes it: the names its rows claim are left out of the id search.
        listing.emplace(HistoryFileLookup::Listing::ofFolder(library.folder(), HistoryFileLookup::Listing::Lookups::Many,
                                                             &library.loggedFileNames()));
    });
    FoundFiles files;
    step("files found", [&] {
        files = FoundFiles::lookUp(entries, 0, entries.size(), library.folder(), *listing, library.loggedFileNames());
    });
    qsizetype found = 0;
    for (qsizetype i = 0; i < entries.size(); ++i)
        found += files.has(i, entries) ? 1 : 0;
    std::fprintf(stderr, "    (%lld files found)\n", qlonglong(found));
    step("listing dropped", [&] { listing.reset(); });
    LoggedNames names;
    step("file names", [&] { names = HistoryEntries::loggedNames(entries); });
    QStringList labels;
    step("labels", [&] { labels = HistoryFilter::allLabels(entries); });
    QStringList platforms;
    step("platforms", [&] { platforms = index->platforms(); });
    for (const auto column : {HistoryFilter::SortColumn::Date, HistoryFilter::SortColumn::Title}) {
        step(column == HistoryFilter::SortColumn::Date ? "date order" : "title order",
             [&] { index->sortOrder(column); });
    }
    QList<qint32> rows;
    step("shown rows", [&] { rows = HistoryFilter::filtered(entries, *index, HistoryFilter::Query{}); });
    std::vector<std::vector<bool>> hits;
    step("a search's hits", [&] { hits.push_back(index->matching(QStringLiteral("harb"))); });
    step("index dropped", [&] { index.reset(); });
    std::fprintf(stderr, "resident %.1f MB, held %.1f MB\n", statusKilobytes("VmRSS") / 1024.0, heldMB());
    malloc_stats();
    return 0;
}

double pythonRead(const QString &log)
{
    QElapsedTimer timer;
    timer.start();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys\nwith open(sys.argv[1],newline='',encoding='utf-8') as f:\n"
                                 "    rows=list(csv.reader(f))\n"),
                  log});
    python.waitForFinished(300000);
    return msSince(timer);
}

double pythonSearch(const QString &log)
{
    // The eight searched fields of each entry, lower-cased per test as the rule reads.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys,time,statistics\n"
                                 "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))[1:]\n"
                                 "q=sys.argv[2]; ts=[]\n"
                                 "for n in range(1,len(q)+1):\n"
                                 "    s=q[:n]; t=time.perf_counter()\n"
                                 "    hits=[r for r in rows if s in r[1].lower() or s in r[3].lower() or s in r[4].lower()"
                                 " or s in r[0].lower() or s in r[2].lower() or s in r[8].lower()]\n"
                                 "    ts.append(time.perf_counter()-t)\n"
                                 "print('%.3f'%(statistics.median(ts)*1000))\n"),
                  log, QString::fromLatin1(kQuery)});
    python.waitForFinished(300000);
    return python.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && qstrcmp(argv[1], "--split") == 0)
        return split(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "prepare") == 0) {
        // A home kept for runs of the child by hand (`--child HOME`, `--split HOME`), so that two
        // builds can alternate over copies of the same log and folder.
        prepareHome(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    QTemporaryDir home;
    prepareHome(home.path());
    if (argc >= 2 && qstrcmp(argv[1], "split") == 0) {
        // Where the memory goes, in a process of its own.
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--split"), home.path()});
        process.waitForFinished(-1);
        return process.exitCode();
    }
    const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 3;
    const QString log = Library::logPathIn(home.path() + QStringLiteral("/library"));

    std::vector<double> painted, python, worstKey, pass, title, selectAll, page, ready, resident, peak, reopened,
        reopenedIdle;
    double pythonPass = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        timer.start();
        process.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--child"), home.path()});
        while (!process.canReadLine() && process.state() != QProcess::NotRunning)
            process.waitForReadyRead(50);
        painted.push_back(msSince(timer));
        process.readLine();
        process.waitForFinished(300000);
        const QByteArray errors = process.readAllStandardError();
        std::fputs(errors.constData(), stdout);
        const QList<QByteArray> figures = process.readAll().trimmed().split(' ');
        if (figures.size() < 12)
            qFatal("the child failed: %s", errors.constData());
        worstKey.push_back(figures[1].toDouble());
        pass.push_back(figures[3].toDouble());
        title.push_back(figures[4].toDouble());
        selectAll.push_back(figures[5].toDouble());
        page.push_back(figures[6].toDouble());
        ready.push_back(figures[7].toDouble());
        resident.push_back(figures[8].toDouble());
        peak.push_back(figures[9].toDouble());
        reopened.push_back(figures[10].toDouble());
        reopenedIdle.push_back(figures[11].toDouble());
        python.push_back(pythonRead(log));
    }
    pythonPass = pythonSearch(log);
    std::printf("history list, %d rows, %d sources, %s of the files present, %d runs (medians)\n", kRows, kSources,
                presentEvery() == 1 ? "all" : "a tenth", runs);
    std::printf("  first rows painted   %8.1f ms   python csv read %8.1f ms   (target: at most python's)\n",
                median(painted), median(python));
    std::printf("  idle (all prepared) %8.1f ms   (target: within 2 s)\n", median(ready));
    std::printf("  opened again over the library read: rows painted %8.1f ms (target: within 1 s), idle %8.1f ms\n",
                median(reopened), median(reopenedIdle));
    std::printf("  memory when idle    %8.1f MB   peak %8.1f MB   log %.1f MB   (target: peak at most the log + 150 MB)\n",
                median(resident), median(peak), QFileInfo(log).size() / 1048576.0);
    std::printf("  worst keystroke      %8.2f ms   (target < 16 ms, the answer's turn included)\n", median(worstKey));
    std::printf("  filter pass          %8.2f ms   python substring tests %8.2f ms   (target: at most half)\n",
                median(pass), pythonPass);
    std::printf("  \"Title\" click        %8.2f ms   select-all %8.2f ms   page %8.2f ms   (target < 16 ms each)\n",
                median(title), median(selectAll), median(page));
    return 0;
}
