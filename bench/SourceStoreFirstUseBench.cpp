// The original-source store's first use on the GUI thread, over SOURCES records (10,000 unless
// given): the longest GUI turn from the moment a window asks for the records until it shows them,
// for the history list (over a 100-row log, so that the list's own work stays small) and for the
// settings' attribution preview ("most recent" mode). Each run starts from a library whose store
// nobody has asked for yet, as at a window's first opening after start-up. Target: no turn over
// 16 ms.
//
//   cmake --build build --target SourceStoreFirstUseBench
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 build/bench/SourceStoreFirstUseBench [SOURCES] [RUNS]

#include "BenchHome.h"
#include "BenchLog.h"
#include "TimedApplication.h"

#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/records/OriginalSource.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/history/HistoryListModel.h"
#include "ui/settings/AttributionFormatPresenter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 100;

// Every logged row has a record, the rest are of files the log no longer names.
void writeSources(const QString &library, int count)
{
    const EntryStore entries = HistoryEntries::loadEntriesFrom(Library::logPathIn(library));
    QFile origins(OriginalSourceStore::filePathIn(library));
    if (!origins.open(QIODevice::WriteOnly))
        qFatal("cannot write the sources");
    for (int i = 0; i < count; ++i) {
        const QString key = i < entries.size() ? entries.at(i).videoId : QStringLiteral("gone%1").arg(i);
        OriginalSource source;
        source.keyType = QStringLiteral("video_id");
        source.sourceType = SourceCategory::FilmTV;
        source.title = QStringLiteral("Work ") + QString::number(i);
        source.notes = QStringLiteral("a note of some length about where the work came from, ") + QString::number(i);
        source.addedDate = QStringLiteral("2024-01-01 10:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
        const QJsonObject line{{QStringLiteral("key"), key},
                               {QStringLiteral("ts"), QStringLiteral("2024-01-01T10:00:00Z")},
                               {QStringLiteral("data"), source.toJson()}};
        origins.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }
}

struct FirstUse
{
    double longestTurnMs = 0; // the GUI thread's own time
    double shownAfterMs = 0;  // wall clock, from the ask to the records shown
};

// `ask` runs in a turn of its own; the events are then handled until `shown`.
FirstUse timeFirstUse(TimedApplication &app, const std::function<void()> &ask, const std::function<bool()> &shown)
{
    QElapsedTimer wall;
    wall.start();
    app.worstTurnMs = 0;
    const double turn = threadCpuMs();
    ask();
    const double asked = threadCpuMs() - turn;
    while (!shown())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return {std::max(asked, app.worstTurnMs), double(wall.nsecsElapsed()) / 1e6};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    TimedApplication app(argc, argv);
    const int sources = argc >= 2 ? std::max(1, atoi(argv[1])) : 10000;
    const int runs = argc >= 3 ? std::max(1, atoi(argv[2])) : 5;
    const std::unique_ptr<Defaults> settings = home.useLibrary();
    const QString folder = home.filePath(QStringLiteral("library"));
    writeBenchLog(Library::logPathIn(folder), kRows);
    writeSources(folder, sources);
    settings->setAttributionPreviewMode(AttributionFormatPresenter::mostRecentMode);

    std::vector<double> listTurns, listShown, previewTurns, previewShown;
    for (int run = 0; run < runs; ++run) {
        {
            Library library{*settings};
            library.reloadEntries();
            while (!library.entriesReady())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            std::unique_ptr<HistoryListModel> model;
            const FirstUse use = timeFirstUse(
                app, [&] { model = std::make_unique<HistoryListModel>(library); },
                [&] {
                    return model->filesReady()
                        && !model->index(0).data(HistoryListModel::SourceLineRole).toString().isEmpty();
                });
            listTurns.push_back(use.longestTurnMs);
            listShown.push_back(use.shownAfterMs);
        }
        {
            Library library{*settings};
            std::unique_ptr<AttributionFormatPresenter> presenter;
            QString label;
            const FirstUse use = timeFirstUse(
                app,
                [&] {
                    presenter = std::make_unique<AttributionFormatPresenter>(*settings, library.originalSources());
                    presenter->load();
                    presenter->setSelectedType(AttributionFormatter::FormatType::film);
                    label = presenter->previewResult().sourceLabel;
                    QObject::connect(presenter.get(), &AttributionFormatPresenter::changed, presenter.get(),
                                     [&] { label = presenter->previewResult().sourceLabel; });
                },
                [&] { return label != QLatin1String("example"); });
            previewTurns.push_back(use.longestTurnMs);
            previewShown.push_back(use.shownAfterMs);
        }
    }
    std::printf("the source store's first use, %d records, %d runs (medians; longest GUI turn by its own CPU time)\n",
                sources, runs);
    std::printf("  history list:        longest GUI turn %7.2f ms (worst run %7.2f), sources shown after %7.1f ms\n",
                median(listTurns), *std::max_element(listTurns.begin(), listTurns.end()), median(listShown));
    std::printf("  attribution preview: longest GUI turn %7.2f ms (worst run %7.2f), record shown after %7.1f ms\n",
                median(previewTurns), *std::max_element(previewTurns.begin(), previewTurns.end()),
                median(previewShown));
    return 0;
}
