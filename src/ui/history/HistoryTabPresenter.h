#pragma once

#include "core/history/HistoryFilter.h"
#include "core/history/ProxyQueueManager.h"
#include "core/history/RedownloadPlan.h"
#include "core/records/FailedDownload.h"
#include "core/records/HistoryEntry.h"
#include "ui/adoption/ExternalFileItem.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <optional>

class Defaults;
class DiagnosticsManager;
class Library;
class LibraryWatcher;
class HistoryListModel;
class HistoryLocate;
class HistoryProxies;
class HistoryRowEditing;
class QFileSystemWatcher;
class QMimeData;
class QTimer;
class QWidget;
class WindowNavigator;
struct WindowServices;

// The history tab's state and actions beyond the list: loading when the tab is shown, the
// application's notifications, the filter sent by the source report, drops, the adoption sheets
// it opens, the re-download batch, batch labels, the failed downloads, the library banners'
// actions and the rows' actions that reach outside the window. The list itself is the
// HistoryListModel it holds.
//
// GUI thread; owned by the history tab. Folder scans, label writes and proxy look-ups run on
// workers and come back here through queued calls guarded by this object's life.
class HistoryTabPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryTabPresenter)

public:
    HistoryTabPresenter(const WindowServices &services, HistoryListModel *list, QObject *parent = nullptr);
    ~HistoryTabPresenter() override;

    HistoryListModel *list() const { return m_list; }
    // The rows' proxy jobs and badges, their inline editors, and the search for moved files.
    HistoryProxies *proxies() const { return m_proxies; }
    HistoryRowEditing *editing() const { return m_editing; }
    HistoryLocate *locate() const { return m_locate; }
    Library &library() const { return m_library; }
    LibraryWatcher &watcher() const { return m_watcher; }
    // How the tab opens the other windows: help, and a report over a dropped timeline.
    WindowNavigator &navigator() const { return m_navigator; }
    // The user's settings, which the rows' menus and editors read.
    Defaults &settings() const { return m_settings; }
    DiagnosticsManager &diagnostics() const { return m_diagnostics; }

    // --- Loading ---------------------------------------------------------------------------------
    // The tab came into view: onShowing() and onInView() at once.
    void onShown();
    // The tab is being shown: its failed records are read, to show with it.
    void onShowing();
    // The tab is in view, painted: the log read again (rows another machine or a synced folder
    // appended show now), proxies looked up, the library and its log watched. Work on workers,
    // which would slow the tab's first picture.
    void onInView();
    // Whether the first read of the entries has finished (the empty state waits for it).
    bool loaded() const;
    bool showsEmptyState() const;
    bool showsFailedSection() const;

    // --- Source filter -----------------------------------------------------------------------------
    const std::optional<HistoryFilter::SourceFilter> &sourceFilter() const { return m_sourceFilter; }
    void setSourceFilter(const QStringList &videoIds, const QStringList &filenames);
    void clearSourceFilter();
    // "showing N sources from report", N counting every loaded entry the filter matches.
    QString sourceFilterText() const;

    // --- Drops -----------------------------------------------------------------------------------
    // Refused (false) while a row's file icon is being dragged, which also ends that drag.
    bool handleDrop(const QMimeData &data);
    void handleDroppedFile(const QString &path);

    // --- Adoption sheets ---------------------------------------------------------------------------
    const std::optional<ExternalFileItem> &externalFileItem() const { return m_externalFile; }
    const std::optional<QStringList> &batchAdoptFiles() const { return m_batchFiles; }
    void setBatchAdoptFiles(const QStringList &files);
    // viaOwnDismiss: the sheet closed itself through its own action, so the list is read again.
    void externalFileSheetClosed(bool viaOwnDismiss);
    void batchAdoptSheetClosed(bool viaOwnDismiss);

    // --- Re-download ---------------------------------------------------------------------------------
    // For the checked entries; fires at once when nothing needs asking, else emits
    // redownloadConfirmRequested.
    void prepareRedownload();
    const RedownloadPlan::Plan &redownloadPlan() const { return m_plan; }
    void fireRedownload(bool includeExisting);

    // --- Labels ----------------------------------------------------------------------------------
    // Writes the label to every checked entry: shown at once, written to the log off this thread.
    void applyBatchLabel(const QString &label);

    // --- Failed downloads --------------------------------------------------------------------------
    const QList<FailedDownload> &failedDownloads() const { return m_failed; }
    bool showFailed() const { return m_showFailed; }
    void toggleShowFailed();
    void reloadFailed();
    void dismissFailed(const QString &url);
    void retryFailed(const QString &url);
    void clearAllFailed();
    // Stores the help anchor of the record's error and opens the help window.
    void showHelpFor(const FailedDownload &record);
    static QString failedTitle(qsizetype count);

    // --- Library banners ---------------------------------------------------------------------------
    void dismissUnlogged();
    void adoptUnlogged();
    // Deletes the key from the original-source store and restarts the watcher.
    void clearOrphan(const QString &key);
    std::optional<QString> orphanFile(const QString &key) const;

    // --- Row actions ---------------------------------------------------------------------------------
    // Each acts on the entry as its row showed it; the clipboard is written last, cleared and
    // given one plain text.
    // A citation style of the row menu ("Plain", "MLA", "Chicago", "APA", "Full").
    void copyCitation(const HistoryEntry &entry, const QString &style) const;
    // The on-screen credit; an empty credit leaves the clipboard as it was.
    void copyAttribution(const HistoryEntry &entry) const;
    // Nothing for a row without a file.
    void copyFilePath(const HistoryEntry &entry);
    // The address as stored, the empty one included.
    void copyURL(const HistoryEntry &entry) const;
    // Opens the address when it is http or https; false otherwise.
    bool openSourceURL(const HistoryEntry &entry) const;
    // Reveals the row's file in the file manager; false when no file is known for the row.
    bool showInFolder(const HistoryEntry &entry);
    // Reveals a file of the row (its proxy, its clean copy) in the file manager.
    void revealFile(const QString &path) const;
    // Where the file manager's failure and the locate's picker are shown over.
    void setWindow(QWidget *window);

    // --- Proxies -------------------------------------------------------------------------------------
    void refreshProxyFileURLs();
    // A job for every checked entry, in the list's order, but none for an entry whose job still
    // runs: two children must never write one proxy file.
    void batchGenerateProxy(const QString &tier, ProxyQueueManager::Format format);
    const QHash<QUuid, QStringList> &proxyFileURLs() const { return m_proxyFiles; }

Q_SIGNALS:
    void sourceFilterChanged();
    void adoptionChanged();
    void failedChanged();
    void redownloadConfirmRequested();
    void proxyFilesChanged();
    // A dropped timeline for the source report.
    void timelineDropped(const QString &path);
    // The help window is asked for at a help entry.
    void helpRequested(const QString &anchor);
    // The batch-label write is over; labels the log did not take are no longer shown.
    void labelsWritten();

private:
    void reloadEntries();
    // Follows the current library's log file: a change made outside the application reads it
    // again, once the writes pause.
    void watchLog();
    QString logStamp() const;

    Library &m_library;
    LibraryWatcher &m_watcher;
    Defaults &m_settings;
    DiagnosticsManager &m_diagnostics;
    WindowNavigator &m_navigator;
    HistoryListModel *m_list;
    std::optional<HistoryFilter::SourceFilter> m_sourceFilter;
    std::optional<ExternalFileItem> m_externalFile;
    std::optional<QStringList> m_batchFiles;
    RedownloadPlan::Plan m_plan;
    QList<FailedDownload> m_failed;
    bool m_showFailed = false;
    QHash<QUuid, QStringList> m_proxyFiles;
    quint64 m_proxyScan = 0;
    HistoryProxies *m_proxies;
    HistoryRowEditing *m_editing;
    HistoryLocate *m_locate;
    QFileSystemWatcher *m_logWatch = nullptr;
    QTimer *m_logSettle;
    QString m_logStamp; // the log's size and time when it was last read for a change on disk
    QPointer<QWidget> m_window;
};
