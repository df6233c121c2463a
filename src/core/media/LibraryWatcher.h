#pragma once

#include "core/base/FolderNames.h"
#include "core/media/LibraryIntegritySummary.h"
#include "core/media/LibraryScanMemory.h"

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

class Library;
class QFileSystemWatcher;

namespace LibraryScan {
struct Outcome;
}

// Keeps the history window informed about the library folder: the media files lying in it that
// no record accounts for (unloggedFiles), and how the download log, the folder and the
// original-source store disagree (integritySummary). It watches the top level of the folder and
// rescans when an entry there is added, removed, renamed or re-permissioned, when the library's
// log changed, and when anyone calls scan(); a change of the library folder restarts a running
// watch on the new folder. Writing into a file, or anything inside _library, raises no scan.
//
// The application creates one beside the Library and hands it to what shows its results.
// It lives on the GUI thread: start(), stop(), restart(), dismissCurrent() and the two results
// belong there, and both change signals are emitted there, unloggedFilesChanged first, after every
// scan, also when nothing changed. scan() may be called from any thread and returns at once.
//
// Scans run one at a time on the watcher's own worker thread, never on the GUI thread (a file
// that no cheaper rule settles costs a run of the media processor, under a time limit). Folder
// and log events that arrive while an event-driven scan still waits join that scan; each scan()
// call enqueues one. Before the first start() and after stop() a scan publishes nothing. A scan
// after a row was appended to a log that otherwise stayed as it was reads only what was appended.
// Scans asked for while the library reads its entries for the first time start once it has.
class LibraryWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryWatcher)

public:
    explicit LibraryWatcher(Library &library, QObject *parent = nullptr);
    // Waits for a running scan to end; scans still waiting are dropped.
    ~LibraryWatcher() override;

    // Watches the current library folder and scans it. The folder is recorded at once; the watch
    // is set, and the scan asked for, on the watcher's own thread a moment later (isWatching()
    // turns true then). Nothing happens when that folder is already watched. A folder that
    // cannot be watched (it does not exist yet) stays recorded, so scans asked for still list
    // it, and is tried again at the next start().
    void start();
    // Ends the watch and forgets the folder, also a watch still being set: none is left behind.
    // The published results keep what they last held.
    void stop();
    // Forgets the dismissed names, then stop() and start(): a fresh watch and a fresh scan.
    void restart();
    // Keeps the files listed now out of unloggedFiles from now on (they still count in
    // csvMissingFiles) and empties the list at once. Until restart() or the end of the process.
    void dismissCurrent();
    // Asks for one scan of the recorded folder; the results arrive later on the GUI thread.
    void scan();

    // Absolute paths, in the order the folder listing gave them.
    const QStringList &unloggedFiles() const { return m_unloggedFiles; }
    const LibraryIntegritySummary &integritySummary() const { return m_summary; }
    // The folder recorded by the last start(); empty before it and after stop().
    QString watchedDir() const;
    // Whether the recorded folder raises events.
    bool isWatching() const;
    // When the scan whose results were published last began to list the folder: what was listed
    // after it already knows what that scan found. Before the first results, the clock's start.
    std::chrono::steady_clock::time_point listedSince() const { return m_listedSince; }
    // What that scan's listing found; none before the first results.
    const std::optional<FolderNames> &listedNames() const { return m_listedNames; }

    // Bounds each run of the media processor that reads a file's embedded address.
    void setDumpTimeLimit(std::chrono::milliseconds limit) { m_dumpLimitMs = limit.count(); }

Q_SIGNALS:
    void unloggedFilesChanged();
    void integritySummaryChanged();

private:
    // On the watch thread: sets the watch on the folder when it is still the recorded one and
    // scans it; false when it could not be watched.
    bool watch(const QString &folder);
    // Runs `work` on the watch thread, in the order asked for.
    void onWatchThread(std::function<void()> work);
    void requestMergedScan();
    void enqueue(bool merged);
    void runScan();
    void publish(const QString &folder, const LibraryScan::Outcome &outcome, std::chrono::steady_clock::time_point listedSince);

    Library &m_library;
    // Setting a watch takes the GUI thread milliseconds on a large folder: the watch lives on a
    // thread of its own, whose loop delivers its events.
    QThread m_watchThread;
    QObject *m_watchHost = nullptr;
    QFileSystemWatcher *m_watch = nullptr; // on the watch thread
    QThreadPool m_worker;
    // What the last scan leaves the next, so that a log that only grew is read from where it
    // stopped; the worker's alone, whose scans run one at a time.
    LibraryScanMemory m_scanMemory;

    mutable QMutex m_mutex;
    QString m_watchedDir;           // guarded by m_mutex
    QString m_watching;             // the folder the watch is set on; guarded by m_mutex
    QSet<QString> m_dismissedNames; // guarded by m_mutex

    std::atomic<bool> m_mergedScanWaiting{false};
    // Scans asked for while the library reads its entries for the first time (GUI thread).
    int m_heldScans = 0;
    bool m_heldMergedScan = false;
    QMetaObject::Connection m_heldUntilRead;
    std::atomic<bool> m_closing{false};
    std::atomic<qint64> m_dumpLimitMs;

    QStringList m_unloggedFiles;
    LibraryIntegritySummary m_summary;
    std::chrono::steady_clock::time_point m_listedSince;
    std::optional<FolderNames> m_listedNames;
};
