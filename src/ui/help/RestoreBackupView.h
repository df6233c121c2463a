#pragma once

#include <QDialog>
#include <QList>

class QPushButton;
class RestoreBackupPresenter;

// The backup restore sheet over the help window: "restore from backup", then the backups the
// sheet was opened with (newest first, each its date, its download count and "restore") or the
// empty state, and "cancel". Window-modal, 380 wide and as high as its content; the list scrolls
// past 250. It only shows its presenter: the restore buttons and "cancel" are disabled while a
// restore runs, a success closes the sheet and a failure leaves it open as it was.
//
// GUI thread. Made by the help page each time it is opened, deleted when it closes; owns its
// model.
class RestoreBackupView final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestoreBackupView)

public:
    RestoreBackupView(RestoreBackupPresenter *presenter, QWidget *parent = nullptr);

    RestoreBackupPresenter *presenter() const { return m_presenter; }
    QPushButton *cancelButton() const { return m_cancel; }
    // One per listed backup, in list order.
    QList<QPushButton *> restoreButtons() const { return m_restoreButtons; }

    // Escape and the window's close button are refused while a restore runs, as "cancel" is.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *list();
    QWidget *emptyState();
    QWidget *row(int index, QWidget *parent);
    void setBusy(bool busy);

    RestoreBackupPresenter *m_presenter;
    QPushButton *m_cancel;
    QList<QPushButton *> m_restoreButtons;
};
