#pragma once

#include "ui/adoption/AdoptionServices.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class BatchAdoptModel;
class BatchAdoptRowDelegate;
class BatchAdoptSheetPresenter;
class EvidencePopup;
class QHBoxLayout;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;

// The batch adoption sheet: a header with the number of files, a strip of counts, the offline
// notice, one row per file, and a footer with "close", "rename preview", the hint and "adopt N
// files" (or the run's progress), above the run's result line. When first shown it probes the
// network and scans the files; a click on a row hands that file to the single-file view, and when
// that view ends through its own buttons the row is marked adopted if the library now knows it.
//
// GUI thread. The presenter (the main window, the history tab, the Library pane) owns it, shows
// it window-modal and closes it from `onDismiss`: "close", Escape and the window's close button
// only run that action. Closing stops neither a scan nor a run; the items model finishes its
// work, rows and receipt included, then deletes itself.
class BatchAdoptView final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchAdoptView)

public:
    BatchAdoptView(const QStringList &files, std::function<void()> onDismiss, const AdoptionServices &services,
                   QWidget *parent = nullptr);
    ~BatchAdoptView() override;

    // Closes the sheet; the presenter calls it from its `onDismiss`.
    void dismiss();
    // For a presenter whose action needs the sheet itself.
    void setOnDismiss(std::function<void()> onDismiss) { m_onDismiss = std::move(onDismiss); }

    BatchAdoptSheetPresenter &sheet() const { return *m_sheet; }
    BatchAdoptModel &items() const;
    QListView *list() const { return m_list; }
    QLabel *headerCountLabel() const { return m_count; }
    QWidget *summaryStrip() const { return m_strip; }
    QList<QLabel *> stripLabels() const { return m_stripLabels; }
    QWidget *offlineNotice() const { return m_offline; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *renameButton() const { return m_rename; }
    QPushButton *adoptButton() const { return m_adopt; }
    QLabel *hintLabel() const { return m_hint; }
    QWidget *progressLine() const { return m_progress; }
    QLabel *progressLabel() const { return m_progressText; }
    QLabel *resultLabel() const { return m_result; }
    EvidencePopup *evidencePopup() const;
    QDialog *singleFileView() const;
    QDialog *renamePreview() const;
    // The rectangle of a row's info button in the list's viewport.
    QRect infoButtonRect(int row) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildHeader();
    void buildFooter();
    void refreshSummary();
    void refreshOffline();
    void refreshResult();
    void showEvidence();
    void evidencePressedOutside(const QUuid &closedId, const QPoint &globalPosition);
    void openSingleFile();
    void openRenamePreview();
    void reveal(int row);

    std::function<void()> m_onDismiss;
    AdoptionServices m_services;
    BatchAdoptSheetPresenter *m_sheet;
    bool m_dismissed = false;
    QLabel *m_count = nullptr;
    QWidget *m_strip = nullptr;
    QList<QLabel *> m_stripLabels;
    QWidget *m_offline = nullptr;
    QListView *m_list = nullptr;
    BatchAdoptRowDelegate *m_delegate = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_rename = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_adopt = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
    QWidget *m_resultLine = nullptr;
    QLabel *m_result = nullptr;
    QPointer<EvidencePopup> m_popup;
    QPointer<QDialog> m_singleFile;
    QPointer<QDialog> m_renamePreview;
};
