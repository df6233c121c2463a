/*
 * Keeps the state of the library settings and carries out their actions through the backend and
 * Defaults. The folder, recent list and location mode are read from there each time; only status
 * texts, the scanning flag and the untracked results are held here. Changes are announced by
 * changed(). The search for untracked files runs on a worker and hands its results back to this
 * object's thread.
 */
#include "LibraryPaneModel.h"

#include "FolderText.h"
#include "LibraryPaneBackend.h"
#include "RecentLibraries.h"
#include "base/Defaults.h"
#include "records/CSVLogger.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

LibraryPaneModel::LibraryPaneModel(LibraryPaneBackend &backend, Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_defaults(defaults)
{
    connect(&backend, &LibraryPaneBackend::folderChanged, this, &LibraryPaneModel::changed);
    connect(&defaults, &Defaults::changed, this, [this](Defaults::Key key) {
        if (key == Defaults::Key::DownloadFolderPath || key == Defaults::Key::RecentLibraryFolders
            || key == Defaults::Key::ReconcileLibraryLocationMode)
            Q_EMIT changed();
    });
}

QString LibraryPaneModel::shownPath(const QString &path)
{
    return FolderText::withTilde(path, QDir::homePath());
}

QString LibraryPaneModel::folderText() const
{
    return shownPath(m_backend.folder());
}

bool LibraryPaneModel::canReset() const
{
    // A stored path means a folder was chosen; an empty one means the default is already in force.
    return !m_defaults.downloadFolderPath().isEmpty();
}

QStringList LibraryPaneModel::recentFolders() const
{
    return RecentLibraries::parse(m_defaults.recentLibraryFolders());
}

QStringList LibraryPaneModel::recentFoldersExcludingCurrent() const
{
    return RecentLibraries::excluding(recentFolders(), m_backend.folder());
}

QString LibraryPaneModel::rebuildExplanation() const
{
    // The message of a rebuild attempt, once there is one, takes the place of the usual
    // explanation.
    return m_rebuildError.value_or(QStringLiteral("restore working log from permanent backup"));
}

QString LibraryPaneModel::locationMode() const
{
    return m_defaults.reconcileLibraryLocationMode();
}

bool LibraryPaneModel::isStrictLocal() const
{
    // Any value other than strictLocal counts as allowing external files.
    return locationMode() == strictLocal;
}

QString LibraryPaneModel::locationModeExplanation() const
{
    if (isStrictLocal())
        return QStringLiteral("home library only: warn when a logged file is missing from your Corvantis library folder.");
    return QStringLiteral("allow external files: ignore missing-file warnings for files on external drives or NAS paths.");
}

void LibraryPaneModel::resetToDefault()
{
    m_backend.setFolder(QString());
    m_moveStatus = QStringLiteral("reset to default");
    Q_EMIT changed();
}

void LibraryPaneModel::addToRecent(const QString &folder)
{
    m_defaults.setRecentLibraryFolders(RecentLibraries::withFolderAdded(m_defaults.recentLibraryFolders(), folder));
}

void LibraryPaneModel::pickFolder(const QString &chosen)
{
    // Both sides are cleaned first, so "/home/ed/Music/" and "/home/ed/Music" count as the same
    // folder and choosing it again does nothing. An empty choice is ignored too.
    if (chosen.isEmpty() || QDir::cleanPath(chosen) == QDir::cleanPath(m_backend.folder()))
        return;
    switchFolder(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()));
}

void LibraryPaneModel::switchFolder(const QString &folder)
{
    // Must come before setFolder(): afterwards the backend answers with the new folder, and the
    // one being left would be missing from the recent list.
    addToRecent(m_backend.folder());
    m_backend.setFolder(folder);
    m_moveStatus.reset();
    Q_EMIT changed();
}

void LibraryPaneModel::rebuildFromMaster()
{
    // Until the rebuild itself exists the row says so plainly rather than flashing a success.
    if (!QFileInfo(CSVLogger::masterLogPath()).isFile())
        m_rebuildError = QStringLiteral("no master log found");
    else
        m_rebuildError = QStringLiteral("rebuild isn't available yet");
    Q_EMIT changed();
}

void LibraryPaneModel::setLocationMode(const QString &mode)
{
    if (mode == locationMode())
        return;
    // Stored before the scan is asked for, so that a scan reading this setting finds the new mode.
    m_defaults.setReconcileLibraryLocationMode(mode);
    m_backend.requestScan();
    Q_EMIT changed();
}

void LibraryPaneModel::scanForUntracked(const QString &folder)
{
    // One scan at a time: a request made while one runs is dropped, not queued.
    if (m_scanning || folder.isEmpty())
        return;
    m_scanning = true;
    Q_EMIT changed();
    QtConcurrent::run(&UntrackedScan::run, folder, m_backend.logPath())
        .then(this, [this](const UntrackedScanResults &results) {
            // Runs in this object's thread because it is passed as the context, so the members
            // need no lock.
            m_scanning = false;
            m_untracked = results;
            Q_EMIT changed();
        });
}

void LibraryPaneModel::adoptSelected(const QStringList &files)
{
    // The results are cleared before the request goes out, so its receivers no longer find the old
    // list here. An empty selection only dismisses.
    dismissUntracked();
    if (!files.isEmpty())
        Q_EMIT adoptRequested(files);
}

void LibraryPaneModel::dismissUntracked()
{
    if (!m_untracked)
        return;
    m_untracked.reset();
    Q_EMIT changed();
}
