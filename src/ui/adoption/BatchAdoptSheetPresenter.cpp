/*
 * Keeps the batch sheet's derived state in step with the items model. A reset recounts every row,
 * a data change moves the totals by the rows whose share differs, and both lead to
 * summaryChanged(), after which a listener reads the texts back through the getters. The open
 * evidence is remembered by item id and the hand-off by a copy of the item, so neither depends on
 * a row number staying put. Ending a hand-off clears it first, then checks the log asynchronously
 * and settles the item.
 */
#include "ui/adoption/BatchAdoptSheetPresenter.h"

#include "core/adoption/AdoptionPlan.h"
#include "core/adoption/BatchAdoptModel.h"
#include "core/adoption/BatchStatusLine.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>

BatchAdoptSheetPresenter::BatchAdoptSheetPresenter(const QStringList &files, Library &library, QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_items(new BatchAdoptModel(files, library))
{
    m_dots.setInterval(400);
    connect(&m_dots, &QTimer::timeout, this, &BatchAdoptSheetPresenter::advanceDots);
    // Every change of an item may move a count; the strip and the footer hear of all the changes
    // of one turn of the event loop at once.
    connect(m_items, &QAbstractItemModel::dataChanged, this, &BatchAdoptSheetPresenter::recountRows);
    connect(m_items, &QAbstractItemModel::modelReset, this, &BatchAdoptSheetPresenter::recount);
    connect(m_items, &BatchAdoptModel::processingChanged, this, &BatchAdoptSheetPresenter::summaryChanged);
    connect(m_items, &BatchAdoptModel::processedCountChanged, this, &BatchAdoptSheetPresenter::summaryChanged);
    // Read progress moves no count, so nothing is recounted, but it shares the queued
    // announcement: a burst of reads refreshes the strip once.
    connect(m_items, &BatchAdoptModel::embeddedReadProgress, this, &BatchAdoptSheetPresenter::scheduleSummary);
}

BatchAdoptSheetPresenter::~BatchAdoptSheetPresenter()
{
    // The model was created without a parent, so it is not deleted along with this object.
    if (m_items)
        m_items->releaseWhenIdle();
}

BatchAdoptModel &BatchAdoptSheetPresenter::items() const
{
    return *m_items;
}

void BatchAdoptSheetPresenter::start()
{
    // The sheet calls this on every showing; hiding and showing it again must not scan twice.
    if (m_started)
        return;
    m_started = true;
    m_items->start();
}

void BatchAdoptSheetPresenter::setDotsRunning(bool running)
{
    if (running)
        m_dots.start();
    else
        m_dots.stop();
}

void BatchAdoptSheetPresenter::advanceDots()
{
    m_dotPhase = (m_dotPhase + 1) % 3;
    Q_EMIT scanningDotPhaseChanged(m_dotPhase);
}

QString BatchAdoptSheetPresenter::headerText() const
{
    return BatchSheetRules::headerText(m_items->files().size());
}

QList<BatchSheetRules::StripText> BatchAdoptSheetPresenter::stripTexts() const
{
    QList<BatchSheetRules::StripText> texts = BatchSheetRules::stripTexts(m_counts);
    if (const auto reading = BatchSheetRules::embeddedReadText(m_items->embeddedReadsDone(), m_items->embeddedReadsTotal()))
        texts << *reading;
    return texts;
}

BatchSheetRules::Footer BatchAdoptSheetPresenter::footer() const
{
    return BatchSheetRules::footer(m_counts, m_items->items().size(), m_items->isProcessing(),
                                   m_items->processedCount(), m_items->runSize());
}

void BatchAdoptSheetPresenter::recount()
{
    const QList<BatchItem> &items = m_items->items();
    // Invariant from here on: m_counts is the sum of m_shares, and m_shares runs parallel to the
    // items. recountRows() relies on both.
    m_counts = {};
    m_shares.clear();
    m_shares.reserve(items.size());
    for (const BatchItem &item : items) {
        m_shares << BatchSheetRules::countsOf(item);
        m_counts += m_shares.last();
    }
    announceSummary();
}

void BatchAdoptSheetPresenter::recountRows(const QModelIndex &first, const QModelIndex &last)
{
    const QList<BatchItem> &items = m_items->items();
    // Rows without a stored share are skipped, as there would be nothing to subtract for them.
    for (int row = first.row(); row <= last.row() && row < m_shares.size(); ++row) {
        const BatchSheetRules::Counts share = BatchSheetRules::countsOf(items.at(row));
        if (share == m_shares.at(row))
            continue;
        // The old share goes out before the new one comes in: a total of 5 whose row drops from 1
        // to 0 becomes 5 - 1 + 0 = 4, without a walk over the other rows.
        m_counts -= m_shares.at(row);
        m_counts += share;
        m_shares[row] = share;
        scheduleSummary();
    }
}

void BatchAdoptSheetPresenter::scheduleSummary()
{
    if (m_summaryPending)
        return;
    // Stays set until announceSummary() runs, so further changes before then add no second call to
    // the queue.
    m_summaryPending = true;
    QMetaObject::invokeMethod(this, &BatchAdoptSheetPresenter::announceSummary, Qt::QueuedConnection);
}

void BatchAdoptSheetPresenter::announceSummary()
{
    m_summaryPending = false;
    Q_EMIT summaryChanged();
}

bool BatchAdoptSheetPresenter::clickRow(int row)
{
    const QList<BatchItem> &items = m_items->items();
    if (row < 0 || row >= items.size() || !BatchRowRules::acceptsRowClick(items.at(row)))
        return false;
    m_singleAdoptItem = items.at(row);
    Q_EMIT singleAdoptItemChanged();
    return true;
}

void BatchAdoptSheetPresenter::toggleEvidence(int row)
{
    const QList<BatchItem> &items = m_items->items();
    if (row < 0 || row >= items.size())
        return;
    const QUuid id = items.at(row).id;
    // Moving from one row to another stores the new id and signals once; the listener swaps the
    // popups.
    if (m_evidenceItemId == id)
        m_evidenceItemId.reset();
    else
        m_evidenceItemId = id;
    Q_EMIT evidenceChanged();
}

void BatchAdoptSheetPresenter::evidenceDismissed(const QUuid &id)
{
    // A popup's late closing report must not clear the id of the row that has replaced it. With
    // nothing open the comparison also differs, so no signal goes out.
    if (m_evidenceItemId != id)
        return;
    m_evidenceItemId.reset();
    Q_EMIT evidenceChanged();
}

int BatchAdoptSheetPresenter::evidenceRow() const
{
    if (!m_evidenceItemId)
        return -1;
    const QList<BatchItem> &items = m_items->items();
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (items.at(row).id == *m_evidenceItemId)
            return int(row);
    }
    return -1;
}

QString BatchAdoptSheetPresenter::initialURL(const BatchItem &item)
{
    return item.youtubeId.isEmpty() ? QString() : AdoptionPlan::watchPageAddress(item.youtubeId);
}

void BatchAdoptSheetPresenter::singleFileClosed()
{
    // Both ways a view can end lead here; the second call finds nothing and emits nothing.
    if (!m_singleAdoptItem)
        return;
    m_singleAdoptItem.reset();
    Q_EMIT singleAdoptItemChanged();
}

void BatchAdoptSheetPresenter::singleFileDismissed(const QUuid &id, const QString &filename)
{
    // Clearing first lets the listener take the view down before the log check begins.
    singleFileClosed();
    QPointer<BatchAdoptModel> items = m_items;
    items->checkCSVLog().then(qApp, [this, self = QPointer<BatchAdoptSheetPresenter>(this), items, id, filename] {
        if (!self || !items)
            return;
        // The list may have changed during the check, so the item is looked up by id again instead
        // of trusting a row.
        const QList<BatchItem> &all = items->items();
        const auto found = std::find_if(all.begin(), all.end(), [&](const BatchItem &item) { return item.id == id; });
        if (found == all.end())
            return;
        const bool known = found->alreadyLogged || m_library.originalSources().lookupFilename(filename).has_value();
        if (known) {
            items->updateItem(int(found - all.begin()), [](BatchItem &item) {
                item.alreadyLogged = true;
                item.status = BatchItem::Status::Adopted;
                item.selected = false;
            });
        }
        // Sent even when the file turned out unknown and the item was left as it was.
        Q_EMIT handOffSettled();
    });
}

void BatchAdoptSheetPresenter::adoptSelected()
{
    m_items->adoptSelected();
}
