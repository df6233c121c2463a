#pragma once

#include <QDialog>

class ReconcileCoordinator;

// Stands in for the reconcile results sheet until the results view exists: a window-modal sheet
// titled "library reconcile" over the statistics window, shown while the coordinator's showSheet
// is true. Closing it, by its button or the window's close box, sets showSheet false. GUI thread;
// owned by the statistics view.
class ReconcileSheet final : public QDialog
{
    Q_OBJECT

public:
    ReconcileSheet(ReconcileCoordinator &coordinator, QWidget *parent);

    static QString title();

private:
    ReconcileCoordinator &m_coordinator;
};
