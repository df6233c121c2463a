// The batch adoption sheet over 10,000 items receiving 10,000 single-item changes, the way the
// scan's look-ups make them (one item at a time, spread over the whole list), offscreen. Side by
// side in one run: a bare QListView over a QStandardItemModel of 10,000 rows receiving the same
// changes. After each change the event loop runs until the window has repainted, and the GUI
// thread's time for the change and its repaint is what is counted. Targets: at most twice the
// anchor's time per change, and under 16 ms.
//
//   cmake --build build --target BatchAdoptSheetBench && build/bench/BatchAdoptSheetBench [PASSES [CHANGES]]

#include "core/adoption/BatchAdoptModel.h"
#include "core/base/Defaults.h"
#include "core/base/Endpoints.h"
#include "core/records/Library.h"
#include "ui/adoption/BatchAdoptSheetPresenter.h"
#include "ui/adoption/BatchAdoptView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kItems = 10000;
int kChanges = 10000;

// The rows the changes land on: the visible top rows several times, then the rest of the list in
// a scattered order, as look-ups settle items wherever they are.
std::vector<int> changedRows()
{
    std::vector<int> rows;
    rows.reserve(kChanges);
    for (int i = 0; i < kChanges; ++i)
        rows.push_back(i < 200 ? i % 8 : int((qint64(i) * 7919) % kItems));
    return rows;
}

QList<BatchItem> benchItems()
{
    QList<BatchItem> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        BatchItem item;
        item.filename = QStringLiteral("clip %1 [id%2].mp4").arg(i).arg(i, 9, 10, QLatin1Char('0'));
        item.url = QStringLiteral("/tmp/in/") + item.filename;
        item.status = i % 3 == 0 ? BatchItem::Status::Pending : BatchItem::Status::Checking;
        item.analysis = ExternalFileAdoption::FilenameAnalysis::searchable(QStringLiteral("clip harbour dawn"));
        items << item;
    }
    return items;
}

// The change a look-up makes: a title found, the item identified.
void settle(BatchItem &item, int serial)
{
    item.status = BatchItem::Status::Identified;
    item.youtubeTitle = QStringLiteral("Harbour at dawn, take %1").arg(serial);
}

// Runs the event loop until `done` holds or ten seconds have passed.
void waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void showAndSettle(QWidget &window)
{
    window.show();
    waitFor([&] { return window.isVisible(); });
    QCoreApplication::processEvents();
}

double perChangeMs(const std::vector<int> &rows, const std::function<void(int row, int serial)> &change)
{
    QElapsedTimer timer;
    timer.start();
    for (int serial = 0; serial < int(rows.size()); ++serial) {
        change(rows[size_t(serial)], serial);
        // The repaint, and whatever the change queued, happen here.
        QCoreApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1e6 / double(rows.size());
}

double sheetPass(Library &library, const std::vector<int> &rows)
{
    BatchAdoptView sheet({}, {}, AdoptionServices{library, library.settings()});
    // Its (empty) scan first, so that the items below stay.
    sheet.sheet().start();
    waitFor([&] { return !sheet.items().isBusy(); });
    sheet.items().installItems(benchItems());
    showAndSettle(sheet);
    return perChangeMs(rows, [&](int row, int serial) {
        sheet.items().updateItem(row, [serial](BatchItem &item) { settle(item, serial); });
    });
}

// The bare list as it comes (`uniform` off), and the same list told that its rows share one
// height, as the sheet's list is.
double anchorPass(const std::vector<int> &rows, bool uniform)
{
    QStandardItemModel model;
    for (int i = 0; i < kItems; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("clip %1").arg(i)));
    QListView view;
    view.setModel(&model);
    view.setUniformItemSizes(uniform);
    view.resize(520, 400);
    showAndSettle(view);
    return perChangeMs(rows, [&](int row, int serial) {
        model.item(row)->setText(QStringLiteral("Harbour at dawn, take %1").arg(serial));
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int passes = argc >= 2 ? std::max(1, atoi(argv[1])) : 3;
    // A shorter run for a quick look: the number of changes.
    if (argc >= 3)
        kChanges = std::max(1, atoi(argv[2]));
    QTemporaryDir home;
    Defaults settings(home.filePath(QStringLiteral("Corvantis.conf")));
    settings.setDownloadFolderPath(home.filePath(QStringLiteral("library")));
    Endpoints::setOverride(Endpoint::Connectivity, QUrl(QStringLiteral("http://127.0.0.1:9/")));
    Library library{settings};
    const std::vector<int> rows = changedRows();

    std::vector<double> sheet, anchor, uniform;
    for (int pass = 0; pass < passes; ++pass) {
        sheet.push_back(sheetPass(library, rows));
        uniform.push_back(anchorPass(rows, true));
        anchor.push_back(anchorPass(rows, false));
    }
    const double bestSheet = *std::min_element(sheet.begin(), sheet.end());
    const double bestAnchor = *std::min_element(anchor.begin(), anchor.end());
    const double bestUniform = *std::min_element(uniform.begin(), uniform.end());
    std::printf("%d items, %d single-item changes, best of %d passes (GUI-thread time per change, repaint included)\n",
                kItems, kChanges, passes);
    std::printf("  batch sheet:                          %.4f ms\n", bestSheet);
    std::printf("  QListView over QStandardItemModel:    %.4f ms\n", bestAnchor);
    std::printf("  the same list with uniform row heights: %.4f ms (ratio %.2f)\n", bestUniform, bestSheet / bestUniform);
    std::printf("  ratio: %.2f (target at most 2.00); under 16 ms: %s\n", bestSheet / bestAnchor,
                bestSheet < 16.0 ? "yes" : "no");
    return 0;
}
