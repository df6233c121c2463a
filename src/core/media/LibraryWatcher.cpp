#include "core/media/LibraryWatcher.h"

#include "core/base/Defaults.h"
#include "core/base/ThreadPriority.h"
#include "core/media/LibraryScan.h"
#include "core/media/MetadataDump.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"

#include <QFileSystemWatcher>
#include <QMutexLocker>

#include <utility>

LibraryWatcher::LibraryWatcher(Library &library, QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_dumpLimitMs(MetadataDump::timeLimit.count())
{
    // One scan at a time, in the order asked for, behind whatever the user is doing: each scan
    // lowers its thread itself (a low priority asked of Qt changes nothing here).
    m_worker.setMaxThreadCount(1);
    connect(&library, &Library::logChanged, this, &LibraryWatcher::requestMergedScan);
    connect(&library, &Library::folderChanged, this, [this] {
        if (!watchedDir().isEmpty())
            restart();
    });
}

LibraryWatcher::~LibraryWatcher()
{
    m_closing = true;
    if (m_watchHost) {
        // The watch ends on its own thread, where its notifier was made.
        QMetaObject::invokeMethod(m_watchHost, [host = m_watchHost] { delete host; }, Qt::BlockingQueuedConnection);
        m_watchThread.quit();
        m_watchThread.wait();
    }
    m_worker.clear();
    m_worker.waitForDone();
}

QString LibraryWatcher::watchedDir() const
{
    QMutexLocker guard(&m_mutex);
    return m_watchedDir;
}

bool LibraryWatcher::isWatching() const
{
    QMutexLocker guard(&m_mutex);
    return !m_watchedDir.isEmpty() && m_watching == m_watchedDir;
}

void LibraryWatcher::start()
{
    const QString folder = m_library.folder();
    if (watchedDir() == folder) {
        // Recorded only: the folder could not be watched last time; it may exist now.
        if (!isWatching())
            onWatchThread([this, folder] { watch(folder); });
        return;
    }
    stop();
    {
        QMutexLocker guard(&m_mutex);
        m_watchedDir = folder;
    }
    onWatchThread([this, folder] { watch(folder); });
}

void LibraryWatcher::onWatchThread(std::function<void()> work)
{
    if (!m_watchHost) {
        m_watchHost = new QObject;
        m_watchHost->moveToThread(&m_watchThread);
        m_watchThread.setObjectName(QStringLiteral("library watch"));
        m_watchThread.start(QThread::LowPriority);
    }
    QMetaObject::invokeMethod(m_watchHost, std::move(work), Qt::QueuedConnection);
}

bool LibraryWatcher::watch(const QString &folder)
{
    {
        QMutexLocker guard(&m_mutex);
        // Stopped, or moved on to another folder, since this was asked for: the stop that did it
        // comes after this on the watch thread, but nothing is set that it would have to undo.
        // Already watched: a second start changes nothing.
        if (m_watchedDir != folder || m_watching == folder)
            return false;
    }
    if (!QFileInfo(folder).isDir())
        return false;
    if (!m_watch) {
        m_watch = new QFileSystemWatcher(m_watchHost);
        connect(m_watch, &QFileSystemWatcher::directoryChanged, this, &LibraryWatcher::requestMergedScan);
    }
    if (!m_watch->addPath(folder))
        return false;
    {
        QMutexLocker guard(&m_mutex);
        m_watching = folder;
    }
    scan();
    return true;
}

void LibraryWatcher::stop()
{
    {
        QMutexLocker guard(&m_mutex);
        m_watchedDir.clear();
    }
    if (!m_watchHost)
        return;
    onWatchThread([this] {
        if (m_watch && !m_watch->directories().isEmpty())
            m_watch->removePaths(m_watch->directories());
        QMutexLocker guard(&m_mutex);
        m_watching.clear();
    });
}

void LibraryWatcher::restart()
{
    {
        QMutexLocker guard(&m_mutex);
        m_dismissedNames.clear();
    }
    stop();
    start();
}

void LibraryWatcher::dismissCurrent()
{
    {
        QMutexLocker guard(&m_mutex);
        for (const QString &path : std::as_const(m_unloggedFiles))
            m_dismissedNames.insert(QFileInfo(path).fileName());
    }
    m_unloggedFiles.clear();
    Q_EMIT unloggedFilesChanged();
}

void LibraryWatcher::scan()
{
    enqueue(false);
}

void LibraryWatcher::requestMergedScan()
{
    if (!m_mergedScanWaiting.exchange(true))
        enqueue(true);
}

void LibraryWatcher::enqueue(bool merged)
{
    if (m_closing)
        return;
    // Whether the library is reading is known on its own thread alone.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, merged] { enqueue(merged); }, Qt::QueuedConnection);
        return;
    }
    // The history opening over a long log waits for the library's first read of it, and a scan
    // beside that read made it wait longer: its own pass over the log took half of two cores from
    // the readers. A scan asked for meanwhile runs once the entries are read.
    if (m_library.entriesFirstReadUnderWay()) {
        if (merged)
            m_heldMergedScan = true;
        else
            ++m_heldScans;
        if (!m_heldUntilRead) {
            m_heldUntilRead = connect(&m_library, &Library::entriesChanged, this, [this] {
                if (m_library.entriesFirstReadUnderWay())
                    return;
                disconnect(std::exchange(m_heldUntilRead, {}));
                for (int n = std::exchange(m_heldScans, 0); n > 0; --n)
                    enqueue(false);
                if (std::exchange(m_heldMergedScan, false))
                    enqueue(true);
            });
        }
        return;
    }
    m_worker.start([this, merged] {
        // A scan decoding the whole log took a core from the history's first read as it opened.
        ThreadPriority::lowerThisThread(ThreadPriority::Lowering::Last);
        // From here on a new event needs a scan of its own: this one may have listed too early.
        if (merged)
            m_mergedScanWaiting = false;
        runScan();
    });
}

void LibraryWatcher::runScan()
{
    const QString folder = watchedDir();
    if (m_closing || folder.isEmpty())
        return;
    LibraryScan::Inputs inputs;
    inputs.folder = folder;
    inputs.logPath = m_library.logPath();
    inputs.store = &m_library.originalSources();
    inputs.locationMode = m_library.settings().reconcileLibraryLocationMode();
    inputs.dismissedOrphanKeys = m_library.settings().dismissedOrphanKeys();
    inputs.ffmpegPath = BinaryManager::resolvedFFmpegPath();
    inputs.dumpTimeLimit = std::chrono::milliseconds(m_dumpLimitMs.load());
    const auto listedSince = std::chrono::steady_clock::now();
    std::optional<LibraryScan::Outcome> outcome = LibraryScan::run(inputs, m_scanMemory);
    if (!outcome)
        return;
    QMetaObject::invokeMethod(
        this, [this, folder, outcome = std::move(*outcome), listedSince] { publish(folder, outcome, listedSince); },
        Qt::QueuedConnection);
}

void LibraryWatcher::publish(const QString &folder, const LibraryScan::Outcome &outcome,
                             std::chrono::steady_clock::time_point listedSince)
{
    QStringList unlogged;
    {
        QMutexLocker guard(&m_mutex);
        // Stopped, or moved on to another folder, while this scan ran: its results are stale.
        if (m_watchedDir != folder)
            return;
        // Names dismissed while the scan ran stay dismissed.
        for (const QString &path : outcome.candidates) {
            if (!m_dismissedNames.contains(QFileInfo(path).fileName()))
                unlogged.append(path);
        }
    }
    m_unloggedFiles = std::move(unlogged);
    Q_EMIT unloggedFilesChanged();
    m_summary = outcome.summary;
    m_listedSince = listedSince;
    m_listedNames = outcome.listedNames;
    Q_EMIT integritySummaryChanged();
}
