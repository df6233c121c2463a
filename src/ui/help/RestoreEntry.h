#pragma once

#include "core/media/BackupManager.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class HelpPagePresenter;
class QLabel;
class QPushButton;
class RestoreBackupView;

// The help page's way back to a backup, under "My History Is Missing Or Broken!": the button
// "restore from backup...", which opens the restore sheet over the help window once the backups
// are listed, and the outcome line under it (green when the history was restored, orange
// otherwise), which stays for the page's life. GUI thread; a child of the help view.
class RestoreEntry final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestoreEntry)

public:
    explicit RestoreEntry(HelpPagePresenter *presenter, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    QLabel *resultLine() const { return m_result; }
    // The sheet while it is open.
    RestoreBackupView *sheet() const;

private:
    void openSheet(const QList<BackupManager::Backup> &backups);
    void showResult();

    HelpPagePresenter *m_presenter;
    QPushButton *m_button;
    QLabel *m_result;
    QPointer<RestoreBackupView> m_sheet;
};
