#pragma once

#include "core/media/BackupManager.h"

#include <QList>
#include <QObject>
#include <QString>

class Library;

// The state and action of one backup restore sheet, without widgets: the backups it was opened
// with (listed before it opened, never refreshed), whether a restore runs, and the restore of one
// row, which runs off the GUI thread through the library, so that the history sees the restored
// rows at once.
//
// GUI thread. The sheet owns it; the library outlives it. A restore still running when the sheet
// goes finishes on its own; its outcome is then dropped.
class RestoreBackupPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestoreBackupPresenter)

public:
    static inline const QString failureText = QStringLiteral("restore failed. the backup file may be damaged.");

    RestoreBackupPresenter(QList<BackupManager::Backup> backups, Library &library, QObject *parent = nullptr);

    const QList<BackupManager::Backup> &backups() const { return m_backups; }
    bool isRestoring() const { return m_restoring; }

    // "1204 downloads": the same word for every count, one included.
    static QString rowsText(qint64 rows);
    static QString successText(const QString &date);

    // Restores the backup of that file name; ignored while a restore runs. restoreFinished
    // follows with the outcome line, then, after a success, closeRequested.
    void restore(const QString &filename);

Q_SIGNALS:
    void restoringChanged(bool restoring);
    void restoreFinished(bool restored, const QString &outcome);
    void closeRequested();

private:
    void setRestoring(bool restoring);

    QList<BackupManager::Backup> m_backups;
    Library &m_library;
    bool m_restoring = false;
};
