// Adopting one outside file into a library whose log and master log hold 100,000 rows: the
// sheet's metadata fetch (a stand-in engine answering at once) logs the row, then the save
// renames the file, gives the row its new name and the label. Measured: the GUI thread's longest
// stall while all of it runs (a 1 ms timer's largest gap; target under 16 ms), and the log work
// itself (the fetch's append and the save's steps, timed on their own) against
// bench/adopt_save_log.py, which changes one row's name and label in both logs with the csv
// module, each written once (target at most twice Python's time).
//
//   cmake -S . -B build -G Ninja && cmake --build build --target AdoptSaveBench
//   build/bench/AdoptSaveBench
//
// Both figures are the best of several passes within one process; before each pass both logs
// are put back as they were and a fresh file is made (not timed). No media processor is planted,
// so the provenance tag is tried and fails at once: only the log's share is measured.

#include "BenchHome.h"
#include "BenchLog.h"
#include "BenchTiming.h"

#include "core/adoption/SingleFileSave.h"
#include "core/base/Defaults.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/BinaryManager.h"
#include "ui/adoption/ExternalFileAdoptionPresenter.h"
#include "ui/adoption/ExternalFileAdoptionSteps.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kPasses = 5;
const QString kVideoId = QStringLiteral("benchid0001");
const QString kOpening = QStringLiteral("videoplayback.mp4");
// The row the file already has in the log before each pass.
const LogRow harbourRow{.handle = QStringLiteral("someone"),
                        .displayName = QStringLiteral("Uploader"),
                        .title = QStringLiteral("Harbour walk"),
                        .url = QStringLiteral("https://video.example.org/v/1"),
                        .uploadDate = QStringLiteral("2024-01-31"),
                        .videoId = kVideoId,
                        .filename = kOpening};

bool copyOver(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Runs `work` while a 1 ms timer ticks on this thread; the largest gap between ticks, in ms.
double longestStall(const std::function<void(QEventLoop &)> &work)
{
    QEventLoop loop;
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    ticker.start();
    work(loop);
    loop.exec();
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    Library library{*settings};

    // The stand-in engine where the locator looks for the system's.
    const QString sysroot = home.filePath(QStringLiteral("sysroot"));
    QDir().mkpath(sysroot + QStringLiteral("/usr/bin"));
    QFile engine(sysroot + QStringLiteral("/usr/bin/yt-dlp"));
    if (!engine.open(QIODevice::WriteOnly))
        return 1;
    engine.write("#!/bin/sh\nprintf 'benchid0001\\nHarbour walk\\nsomeone\\nChannel\\nUploader\\n2024-01-31\\n'\n");
    engine.close();
    engine.setPermissions(engine.permissions() | QFileDevice::ExeOwner);
    BinaryManager::setSystemRoot(sysroot);

    const QString logPath = library.logPath();
    const QString masterPath = CSVLogger::masterLogPath();
    const QString logTemplate = home.filePath(QStringLiteral("log-template.csv"));
    const QString masterTemplate = home.filePath(QStringLiteral("master-template.csv"));
    writeBenchLog(logTemplate, kRows);
    writeBenchLog(masterTemplate, kRows);
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    QDir().mkpath(QFileInfo(masterPath).absolutePath());
    const QString inFolder = home.filePath(QStringLiteral("in"));
    QDir().mkpath(inFolder);
    const QString file = inFolder + QLatin1Char('/') + kOpening;

    const auto reset = [&] {
        copyOver(logTemplate, logPath);
        copyOver(masterTemplate, masterPath);
        QDir(inFolder).removeRecursively();
        QDir().mkpath(inFolder);
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write("not really a video") > 0;
    };

    // 1. The sheet as the user drives it: fetch, label, save, with the GUI thread watched.
    double stall = 1e9;
    QString renamed;
    for (int pass = 0; pass < kPasses; ++pass) {
        if (!reset())
            return 1;
        using State = ExternalFileAdoptionPresenter::State;
        ExternalFileAdoptionPresenter sheet(kOpening, file, QString(), [] {}, library, *settings);
        sheet.setHooks(ExternalFileAdoptionSteps::hooks());
        sheet.setDelays(10, 10);
        stall = std::min(stall, longestStall([&](QEventLoop &loop) {
            QObject::connect(&sheet, &ExternalFileAdoptionPresenter::changed, &loop, [&] {
                const State &s = sheet.state();
                if (!s.fetchSuccess.isEmpty() && !s.isFetching && s.tagText.isEmpty()) {
                    sheet.update([](State &st) { st.tagText = QStringLiteral("harbour"); });
                    sheet.save();
                }
                if (s.tagSuccess)
                    loop.quit();
            });
            sheet.update([](State &s) { s.sourceURL = QStringLiteral("https://video.example.org/v/1"); });
            sheet.fetch();
        }));
        renamed = sheet.state().suggestedRename;
    }

    // 2. The log work alone: the fetch's append and the save's steps.
    double ours = 1e9;
    for (int pass = 0; pass < kPasses; ++pass) {
        if (!reset())
            return 1;
        SingleFileSave::Request request;
        request.filePath = file;
        request.filename = kOpening;
        request.applyRename = true;
        request.suggestedRename = renamed;
        request.fetchedVideoId = kVideoId;
        request.tagText = QStringLiteral("harbour");
        ours = std::min(ours, bestSecondsOf(1, [&] {
            library.log().log(harbourRow);
            SingleFileSave::run(request, library.log(), library.originalSources());
        }));
    }

    // Python changes the same row in logs that already hold it.
    if (!reset())
        return 1;
    library.log().log(harbourRow);
    copyOver(logPath, logTemplate);
    copyOver(masterPath, masterTemplate);
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess script;
    script.start(python, {QStringLiteral(CORVANTIS_BENCH_DIR "/adopt_save_log.py"), logTemplate, masterTemplate,
                          home.filePath(QStringLiteral("py-log.csv")), home.filePath(QStringLiteral("py-master.csv")),
                          kVideoId, kOpening, renamed, QStringLiteral("harbour"), QString::number(kPasses)});
    if (python.isEmpty() || !script.waitForFinished(600000) || script.exitCode() != 0) {
        std::fprintf(stderr, "adopt_save_log.py did not run: %s\n", script.readAllStandardError().constData());
        return 1;
    }
    const double pythonBest = script.readAllStandardOutput().trimmed().toDouble();

    std::printf("log and master log: %d rows each; renamed to \"%s\"\n", kRows, qPrintable(renamed));
    std::printf("GUI thread's longest stall during fetch, label and save: %.2f ms (target under 16 ms)\n", stall);
    std::printf("log work: %.2f ms here, %.2f ms Python (%.0f%% of Python's time; target at most 200%%)\n",
                ours * 1e3, pythonBest * 1e3, 100 * ours / pythonBest);
    return 0;
}
