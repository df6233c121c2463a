#pragma once

#include "core/history/ProxyQueueManager.h"
#include "core/records/HistoryEntry.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class DiagnosticsManager;
class ProcessRunner;

// The history rows' proxy state and the actions on it: the jobs started from a row's menu with
// their progress and runner, the failed and ready marks, the proxy files found for each entry,
// the badges a row shows and the deletion a badge triggers. State is keyed by the entry's id, so
// it no longer shows once the log is read again and ids change.
//
// GUI thread; owned by the history tab's presenter. Jobs run as child processes that report back on
// this thread; nothing here waits for them.
class HistoryProxies final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryProxies)

public:
    // Starts a job and returns at once: a test's stand-in for ProxyQueueManager::generate.
    using Generator = std::function<QFuture<std::optional<QString>>(
        const QString &source, const QString &tier, ProxyQueueManager::Format format,
        ProxyQueueManager::ProgressHandler progress, ProxyQueueManager::ProcessRef processRef)>;

    static constexpr int failedShowsMs = 8000;
    static constexpr int noSourceShowsMs = 6000;

    explicit HistoryProxies(DiagnosticsManager &diagnostics, QObject *parent = nullptr);
    ~HistoryProxies() override;

    // --- Jobs ----------------------------------------------------------------------------------
    // sourceFile: the entry's file, or nothing when it could not be found. The entry's address
    // and file name go into the job's diagnostics only.
    void generateProxy(const QUuid &id, const std::optional<QString> &sourceFile, const QString &tier,
                       ProxyQueueManager::Format format, const QString &sourceURL = QString(),
                       const QString &filename = QString());
    // Stops the entry's job: the child is asked to stop, the running line goes at once, and the
    // run's end then counts as cancelled.
    void cancelProxy(const QUuid &id);
    void dismissProxySuccess(const QUuid &id);

    std::optional<double> progress(const QUuid &id) const;
    bool hasProcess(const QUuid &id) const;
    bool failed(const QUuid &id) const { return m_failed.contains(id); }
    std::optional<QString> successFile(const QUuid &id) const;
    // Hands a running child to the entry's job; the job normally does this itself.
    void registerProcess(const QUuid &id, ProcessRunner *runner);

    // --- Files and badges ------------------------------------------------------------------------
    // The proxy files found on disk, from the tab's refresh.
    void setFileURLs(const QHash<QUuid, QStringList> &files);
    QStringList fileURLs(const QUuid &id) const { return m_files.value(id); }
    // The just-made proxy first, then the files found, each once.
    QStringList proxyList(const QUuid &id) const;
    // The first video and the first audio proxy of the proxy list, video first.
    QStringList badges(const QUuid &id) const;
    // Deletes every proxy of the badge's kind (audio or video) in `proxyList`, as the row showed
    // it, and forgets them; a ready line of that kind goes too. Undeletable files are skipped.
    void deleteProxyKind(const QUuid &id, const QString &badgeFile, const QStringList &proxyList);

    // Where proxies are written: the library folder as it is when a job starts.
    void setLibraryFolder(std::function<QString()> folder) { m_libraryFolder = std::move(folder); }
    void setGeneratorForTesting(Generator generator) { m_generate = std::move(generator); }
    void setFailedDelaysForTesting(int failedMs, int noSourceMs);

Q_SIGNALS:
    // Something a row shows for the entry changed.
    void changed(const QUuid &id);

private:
    DiagnosticsManager &m_diagnostics;
    void finish(const QUuid &id, const std::optional<QString> &output);
    void markFailed(const QUuid &id, int forMs);

    Generator m_generate; // empty: the real generator
    QHash<QUuid, double> m_progress;
    QHash<QUuid, QPointer<ProcessRunner>> m_processes;
    QSet<QUuid> m_failed;
    QHash<QUuid, QString> m_success;
    QHash<QUuid, QStringList> m_files;
    int m_failedMs = failedShowsMs;
    int m_noSourceMs = noSourceShowsMs;
    std::function<QString()> m_libraryFolder;
};
