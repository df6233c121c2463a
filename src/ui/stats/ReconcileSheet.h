#pragma once

#include <QDialog>

class Library;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ReconcileCoordinator;
class ReconcileResultsPresenter;

// The "library reconcile" results sheet over the statistics window, shown while the coordinator's
// showSheet is true: the issues grouped by category with their repair, locate and dismiss
// actions, one button that repairs every safe issue, and the status line. Its state lives in a
// ReconcileResultsPresenter made afresh for each presentation. Closing it, by "done" or the window's
// close box, sets showSheet false. GUI thread; owned by the statistics view.
class ReconcileSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReconcileSheet)

public:
    ReconcileSheet(ReconcileCoordinator &coordinator, Library &library, QWidget *parent);

    static QString title();
    ReconcileResultsPresenter &presenter() const { return *m_presenter; }

private:
    void refresh();
    // Glides the list so that `y` of its content is at the top.
    void scrollTo(int y);

    ReconcileCoordinator &m_coordinator;
    ReconcileResultsPresenter *m_presenter = nullptr;
    QPushButton *m_repairAll = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QWidget *m_jumpRow = nullptr;
    QLabel *m_count = nullptr;
    QScrollArea *m_scroll = nullptr;
};
