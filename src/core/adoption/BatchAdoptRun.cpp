// The adoption run and the renaming of BatchAdoptModel.

#include "core/adoption/AdoptableFile.h"
#include "core/adoption/AdoptionPlan.h"
#include "core/adoption/AdoptionReceipt.h"
#include "core/adoption/BatchAdoptModel.h"
#include "core/adoption/FileAdoption.h"
#include "core/adoption/StockTitleLookup.h"
#include "core/adoption/VideoIdAdoption.h"
#include "core/base/WorkPool.h"
#include "core/records/Library.h"

#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

using AdoptionPlan::Kind;

// State of one run, held by a shared_ptr that each continuation of adoptNext captures, so it lives
// until the last step lets go of it. `next` moves on as soon as an item is taken, while its row is
// added only once its adoption has ended.
struct BatchAdoptModel::AdoptionRun
{
    QString libraryFolder;
    QList<BatchItem> queue; // copies, in list order
    qsizetype next = 0;
    QList<AdoptionReceipt::Row> rows;
    QStringList failureReasons; // one per failed item that has one, in processing order
};

namespace {

// Why a kind's routine reported failure, asked once it has: the file may have gone meanwhile;
// the routines of the kinds that need no look-up fail on nothing but the library's files.
QString whyAdoptionFailed(Kind kind, const QString &path)
{
    const QString problem = AdoptableFile::problem(path);
    if (!problem.isEmpty())
        return problem;
    switch (kind) {
    case Kind::Image:
    case Kind::Audio:
    case Kind::ScreenRecording:
    case Kind::StockWire:
        return QStringLiteral("the library folder can't be written to");
    case Kind::YouTube:
        return QStringLiteral("the video's details couldn't be fetched or tagged");
    case Kind::Unsupported:
        break;
    }
    // Reached for Unsupported alone: no more exact reason is known, so the kind's label stands in
    // for one.
    return AdoptionPlan::kindLabel(kind);
}

} // namespace

// Queues the ticked items that canAdopt() accepts and starts on the first; the returned future
// ends after finishRun. With nothing to adopt, or with a run in progress, it returns a ready
// future and changes no state.
QFuture<void> BatchAdoptModel::adoptSelected()
{
    auto run = std::make_shared<AdoptionRun>();
    for (const BatchItem &item : std::as_const(m_items)) {
        if (item.selected && item.canAdopt())
            run->queue << item;
    }
    if (run->queue.isEmpty() || m_isProcessing)
        return QtFuture::makeReadyFuture();
    // Rows, events and the receipt all go to the library the run started in.
    run->libraryFolder = m_library.folder();
    // Set before the signals below, so a slot that calls adoptSelected() again finds a run in
    // progress and starts no second one.
    m_isProcessing = true;
    m_processedCount = 0;
    m_runSize = int(run->queue.size());
    Q_EMIT processingChanged(true);
    Q_EMIT processedCountChanged(0);
    setReceiptStatus(QString());
    return tracked(adoptNext(run));
}

// Takes one item, adopts it and then calls itself for the next, so items go strictly one after
// another. The continuations have `this` as context and run on the model's thread, where they may
// touch m_items and the counters without a lock. For three items it is entered four times: the
// fourth call finds `next` at 3 and finishes the run.
QFuture<void> BatchAdoptModel::adoptNext(std::shared_ptr<AdoptionRun> run)
{
    if (run->next == run->queue.size()) {
        finishRun(run);
        return QtFuture::makeReadyFuture();
    }
    const BatchItem item = run->queue.at(run->next++);
    const Kind kind = AdoptionPlan::kindOf(item);
    // A file deleted or locked since the scan is not adopted: its row would name nothing.
    const QString problem = AdoptableFile::problem(item.url);
    // A problem found beforehand becomes a ready `false` and not an early return, so the item
    // still gets its row, its reason and its place in the count.
    QFuture<bool> adoption = problem.isEmpty() ? adoptOne(run->libraryFolder, item) : QtFuture::makeReadyFuture(false);
    return adoption
        .then(this,
              [this, run, item, kind, problem](bool adopted) {
                  const QString label = AdoptionPlan::kindLabel(kind);
                  // For a failure the row's last field repeats the kind label; the fuller reason
                  // goes to the item and the final status text.
                  run->rows << AdoptionReceipt::Row{item.filename,
                                                    adopted ? QStringLiteral("adopted") : QStringLiteral("failed"),
                                                    label, adopted ? QString() : label};
                  // whyAdoptionFailed looks at the file again, so it is asked only when the check
                  // before the adoption found nothing wrong.
                  const QString reason = adopted ? QString()
                                                 : (problem.isEmpty() ? whyAdoptionFailed(kind, item.url) : problem);
                  if (!adopted)
                      run->failureReasons << reason;
                  // By id: the list may have been rebuilt while the item was adopted.
                  changeItem(item.id, [adopted, reason](BatchItem &i) {
                      i.status = adopted ? BatchItem::Status::Adopted : BatchItem::Status::Failed;
                      i.reason = reason;
                  }, false);
                  // Failed items count too, so this rises by one for each queued item and can be
                  // set against m_runSize.
                  Q_EMIT processedCountChanged(++m_processedCount);
                  return pause(m_adoptionPause).then(this, [this, run] { return adoptNext(run); }).unwrap();
              })
        .unwrap();
}

// Picks the routine for the item's kind and runs it on the work pool; the result says whether the
// file was adopted. The lambdas copy the folder and the item, so they don't depend on the caller's
// references, but the log and the store reached through m_library have to outlive the work.
QFuture<bool> BatchAdoptModel::adoptOne(const QString &libraryFolder, const BatchItem &item)
{
    // Pointers, because [=] would copy an object named through a reference; this way the pool
    // works on the library's own store and log.
    OriginalSourceStore *store = &m_library.originalSources();
    DownloadLog *log = &m_library.log();
    switch (AdoptionPlan::kindOf(item)) {
    case Kind::Image:
        return WorkPool::run([=] { return FileAdoption::adoptPhotoFile(*log, libraryFolder, *store, item); });
    case Kind::Audio:
        return WorkPool::run([=] { return FileAdoption::adoptAudioFile(*log, libraryFolder, *store, item); });
    case Kind::ScreenRecording:
        return WorkPool::run([=] { return FileAdoption::adoptScreenRecording(*log, libraryFolder, *store, item); });
    case Kind::StockWire: {
        // No request is made when the item needs no title or the scan already brought one: an item
        // with a filled fetchedTitle goes straight to the pool.
        if (!AdoptionPlan::isDetailCase(item) || !item.fetchedTitle.isEmpty())
            return WorkPool::run([=] { return FileAdoption::adoptStockFile(*log, libraryFolder, *store, item); });
        // At most one look-up of the agency page per item; a failed one leaves the base title.
        return StockTitleLookup::fetchGettyTitle(m_network, item.stockAssetId)
            .then(this, [=](const std::optional<QString> &title) {
                return WorkPool::run(
                    [=] { return FileAdoption::adoptStockFile(*log, libraryFolder, *store, item, title); });
            })
            .unwrap();
    }
    case Kind::YouTube: {
        // Copied into a local here: naming the member inside the lambda would capture `this` and
        // read it from a pool thread.
        const auto limit = m_engineTimeLimit;
        return WorkPool::run([=] { return VideoIdAdoption::adoptYouTubeFile(*log, libraryFolder, item, limit); });
    }
    case Kind::Unsupported:
        break;
    }
    return QtFuture::makeReadyFuture(false);
}

// Writes the receipt, ends the processing state and puts together the status text. Folder and rows
// come from the run and not from the model. With three items and one failure the text holds "(2/3
// adopted)", then "; 1 failed: " and the reason.
void BatchAdoptModel::finishRun(const std::shared_ptr<AdoptionRun> &run)
{
    const QList<AdoptionReceipt::Row> rows = run->rows;
    const QString folder = run->libraryFolder;
    // Compares with the exact text adoptNext puts in the row; change the two together or the count
    // drops to zero.
    const auto adopted = std::count_if(rows.begin(), rows.end(),
                                       [](const AdoptionReceipt::Row &r) { return r.status == u"adopted"; });
    // The receipt is small; it is written here so the summary and the end of the run agree.
    const auto receipt = AdoptionReceipt::write(folder, rows);
    m_isProcessing = false;
    Q_EMIT processingChanged(false);
    QString status = receipt ? QStringLiteral("adoption receipt saved: %1 (%2/%3 adopted)")
                                   .arg(QFileInfo(*receipt).fileName())
                                   .arg(adopted)
                                   .arg(rows.size())
                             : QStringLiteral("adoption complete: %1/%2 adopted").arg(adopted).arg(rows.size());
    // Each distinct reason once, in the order the items met it.
    QStringList reasons;
    for (const QString &reason : std::as_const(run->failureReasons)) {
        if (!reasons.contains(reason))
            reasons << reason;
    }
    // The number counts items, not reasons: five items that fail for the same reason read "5
    // failed:" with that reason once.
    if (!reasons.isEmpty())
        status += QStringLiteral("; %1 failed: %2").arg(rows.size() - adopted).arg(reasons.join(QStringLiteral("; ")));
    if (!receipt)
        status += QStringLiteral("; the receipt couldn't be saved in the library folder");
    setReceiptStatus(status);
}

void BatchAdoptModel::setReceiptStatus(const QString &status)
{
    if (m_receiptStatus == status)
        return;
    m_receiptStatus = status;
    Q_EMIT receiptStatusChanged(status);
}

// Replaces the whole list, so ticks set through setRenameSelected on the old candidates are gone.
void BatchAdoptModel::prepareRenamePreview()
{
    m_renameCandidates = BatchRename::prepareRenamePreview(m_items);
    Q_EMIT renameCandidatesChanged();
}

// A row out of range or a tick that already has the wanted value emits nothing, so a view may echo
// back the value it was just given without a loop.
void BatchAdoptModel::setRenameSelected(int row, bool selected)
{
    if (row < 0 || row >= m_renameCandidates.size() || m_renameCandidates[row].selected == selected)
        return;
    m_renameCandidates[row].selected = selected;
    Q_EMIT renameCandidatesChanged();
}

// applyRenames edits m_items in place, so the list from before is compared row by row and only
// rows that differ are announced. This needs both lists to have the same length and order.
void BatchAdoptModel::applyRenameSelections()
{
    const QList<BatchItem> before = m_items;
    const int renamed = BatchRename::applyRenames(m_renameCandidates, m_items);
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row) != before.at(row)) {
            Q_EMIT dataChanged(index(row), index(row));
            Q_EMIT itemChanged(row);
        }
    }
    // With nothing renamed the previous status text stays.
    if (renamed > 0)
        setReceiptStatus(BatchRename::renamedStatus(renamed));
}
