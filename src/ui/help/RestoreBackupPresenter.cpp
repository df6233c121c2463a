/*
 * Runs the restore of one backup on a worker and reports the outcome by signals from the
 * application object's thread. The restoring flag is cleared before restoreFinished, so a handler
 * may start another attempt; closeRequested follows only on success.
 */
#include "ui/help/RestoreBackupPresenter.h"

#include "core/base/WorkPool.h"
#include "core/records/Library.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

RestoreBackupPresenter::RestoreBackupPresenter(QList<BackupManager::Backup> backups, Library &library, QObject *parent)
    : QObject(parent)
    , m_backups(std::move(backups))
    , m_library(library)
{
}

QString RestoreBackupPresenter::rowsText(qint64 rows)
{
    return QString::number(rows) + QStringLiteral(" downloads");
}

QString RestoreBackupPresenter::successText(const QString &date)
{
    return QStringLiteral("history restored from ") + date;
}

void RestoreBackupPresenter::restore(const QString &filename)
{
    if (m_restoring)
        return;
    QString date;
    // A filename that is not in the list leaves the date empty but does not stop the restore.
    for (const BackupManager::Backup &backup : std::as_const(m_backups)) {
        if (backup.filename == filename)
            date = backup.date;
    }
    setRestoring(true);
    // The job uses the library without the presenter, so the library must outlive the job even if
    // the presenter does not.
    Library *library = &m_library;
    WorkPool::run([library, filename] { return BackupManager::restore(*library, filename); })
        .then(QCoreApplication::instance(), [self = QPointer<RestoreBackupPresenter>(this), date](bool restored) {
            if (!self)
                return;
            self->setRestoring(false);
            Q_EMIT self->restoreFinished(restored, restored ? successText(date) : failureText);
            if (restored)
                Q_EMIT self->closeRequested();
        });
}

void RestoreBackupPresenter::setRestoring(bool restoring)
{
    if (m_restoring == restoring)
        return;
    m_restoring = restoring;
    Q_EMIT restoringChanged(restoring);
}
