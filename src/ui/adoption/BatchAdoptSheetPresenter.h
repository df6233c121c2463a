#pragma once

#include "core/adoption/BatchItem.h"
#include "core/adoption/BatchSheetSummary.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <optional>

class BatchAdoptModel;
class Library;

// The state of one batch adoption sheet beyond its items: the scanning dots' phase, which row's
// evidence popup is open, the item handed to the single-file view and the close step that follows
// it, and the counts the header, strip and footer show. The items and the long work are the
// BatchAdoptModel's, which this creates.
//
// GUI thread. The sheet's dialog owns it. The items model outlives both: closing the sheet stops
// neither a scan nor a run, so on destruction the items model is released to delete itself once
// its work has ended.
class BatchAdoptSheetPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchAdoptSheetPresenter)

public:
    BatchAdoptSheetPresenter(const QStringList &files, Library &library, QObject *parent = nullptr);
    ~BatchAdoptSheetPresenter() override;

    BatchAdoptModel &items() const;
    Library &library() const { return m_library; }

    // The probe, then the scan; the first showing of the sheet starts it, once.
    void start();
    bool hasStarted() const { return m_started; }

    int scanningDotPhase() const { return m_dotPhase; }
    // Advances the dots every 0.4 s while the sheet is shown.
    void setDotsRunning(bool running);
    void advanceDots();

    BatchSheetRules::Counts counts() const { return m_counts; }
    QString headerText() const;
    QList<BatchSheetRules::StripText> stripTexts() const;
    BatchSheetRules::Footer footer() const;

    // --- Rows ----------------------------------------------------------------------------------

    // A click on the row outside its controls: hands a copy of the item to the single-file view
    // unless the row ignores clicks. True when it did.
    bool clickRow(int row);
    // The info button: opens this row's evidence, or closes it when it is already open.
    void toggleEvidence(int row);
    // The popup went away by itself (a click outside): forget it, unless another row's is open.
    void evidenceDismissed(const QUuid &id);
    std::optional<QUuid> evidenceItemId() const { return m_evidenceItemId; }
    int evidenceRow() const;

    // --- The single-file hand-off --------------------------------------------------------------

    const std::optional<BatchItem> &singleAdoptItem() const { return m_singleAdoptItem; }
    // The watch page of the item's video id, or nothing without one.
    static QString initialURL(const BatchItem &item);
    // The single-file view ended through its own buttons: match the batch again and mark the item
    // adopted when the library now knows it (by the name it had when the view opened).
    void singleFileDismissed(const QUuid &id, const QString &filename);
    // The view went down any other way: only forget it.
    void singleFileClosed();

    // --- Footer actions ------------------------------------------------------------------------

    void adoptSelected();

Q_SIGNALS:
    void scanningDotPhaseChanged(int phase);
    void evidenceChanged();
    void singleAdoptItemChanged();
    // The counts may have changed: the strip and the footer follow.
    void summaryChanged();
    // The close step has finished updating its item.
    void handOffSettled();

private:
    // Counts every item anew (the list was built anew).
    void recount();
    // Moves the counts by the changed rows' new shares.
    void recountRows(const QModelIndex &first, const QModelIndex &last);
    void scheduleSummary();
    void announceSummary();

    Library &m_library;
    QPointer<BatchAdoptModel> m_items;
    bool m_started = false;
    int m_dotPhase = 0;
    QTimer m_dots;
    std::optional<QUuid> m_evidenceItemId;
    std::optional<BatchItem> m_singleAdoptItem;
    BatchSheetRules::Counts m_counts;
    QList<BatchSheetRules::Counts> m_shares; // each row's share of m_counts
    bool m_summaryPending = false;
};
