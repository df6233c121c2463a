#include "ui/history/HistoryTabPresenter.h"

#include "core/base/AppBus.h"
#include "core/base/ObjectDisposal.h"
#include "core/base/WorkPool.h"
#include "core/history/HistoryCitation.h"
#include "core/history/LibraryBannerText.h"
#include "core/history/ProxyQueueManager.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/FailedDownloadStore.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/DownloadErrorClassifier.h"
#include "ui/history/FilmIconDrag.h"
#include "ui/history/HistoryDropRules.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryLocate.h"
#include "ui/history/HistoryProxies.h"
#include "ui/history/HistoryRowEditing.h"
#include "ui/shell/WindowNavigator.h"
#include "ui/shell/WindowServices.h"
#include "ui/widgets/RevealFile.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>
#include <QUrl>

#include <utility>

HistoryTabPresenter::HistoryTabPresenter(const WindowServices &services, HistoryListModel *list, QObject *parent)
    : QObject(parent)
    , m_library(services.library)
    , m_watcher(services.watcher)
    , m_settings(services.settings)
    , m_diagnostics(services.diagnostics)
    , m_navigator(services.navigator)
    , m_list(list)
    , m_proxies(new HistoryProxies(services.diagnostics, this))
    , m_editing(new HistoryRowEditing(list, services.library.originalSources(), this))
    , m_locate(new HistoryLocate(list, services.library, this))
    , m_logSettle(new QTimer(this))
{
    m_logSettle->setSingleShot(true);
    m_logSettle->setInterval(200);
    connect(m_logSettle, &QTimer::timeout, this, [this] {
        watchLog(); // an atomic rewrite replaced the file the watch held
        // The data folder changes for the source store and the fingerprints too: only a log
        // that changed is read again.
        const QString stamp = logStamp();
        if (stamp == m_logStamp)
            return;
        m_logStamp = stamp;
        // Told as the program's own writers tell it: besides the entries, the library watcher
        // must see the rows another program appended, or a file they now account for stays on
        // its banner as not yet logged.
        m_library.noteLogChanged();
    });
    m_list->setParent(this);
    m_proxies->setLibraryFolder([this] { return m_library.folder(); });
    AppBus &bus = AppBus::shared();
    connect(&bus, &AppBus::metadataTaggingComplete, this, [this] {
        reloadEntries();
        reloadFailed();
        refreshProxyFileURLs();
        m_watcher.scan();
    });
    connect(&bus, &AppBus::downloadComplete, this, [this] {
        reloadEntries();
        refreshProxyFileURLs();
    });
    connect(&services.navigator, &WindowNavigator::historySourceFilterRequested, this, &HistoryTabPresenter::setSourceFilter);
    // A new library folder: a fresh watch of it; the entries stay until the next reload.
    connect(&m_library, &Library::folderChanged, this, [this] {
        m_watcher.restart();
        if (m_logWatch)
            watchLog();
    });
    connect(&m_library, &Library::entriesChanged, this, [this] {
        if (m_sourceFilter)
            Q_EMIT sourceFilterChanged();
    });
    // The watcher scans after every change at the folder's top level (a file moved, renamed or
    // deleted): the rows' files are listed again, so that no row offers a file that is gone.
    // Not after a scan that began before the list last listed the folder, nor after one that
    // found the names that listing found: at a million rows that listed a hundred thousand files
    // again for nothing.
    connect(&m_watcher, &LibraryWatcher::integritySummaryChanged, m_list, [this] {
        m_list->refreshFilesUnlessListedSince(m_watcher.listedSince(), m_watcher.watchedDir(), m_watcher.listedNames());
    });
    // The proxies folder sits at that top level too: deleted from the settings, its files must
    // leave the rows' badges and ready lines.
    connect(&m_watcher, &LibraryWatcher::integritySummaryChanged, this, &HistoryTabPresenter::refreshProxyFileURLs);
}

HistoryTabPresenter::~HistoryTabPresenter()
{
    // Closing the watch waits for the kernel to retire it, near ten milliseconds of the turn that
    // closes the tab or the window.
    ObjectDisposal::deleteOnWorker(std::exchange(m_logWatch, nullptr));
}

void HistoryTabPresenter::onShown()
{
    onShowing();
    onInView();
}

void HistoryTabPresenter::onShowing()
{
    reloadFailed();
}

void HistoryTabPresenter::onInView()
{
    // The library keeps its cache current through its own writes, but not through another
    // machine's: the log is read again each time the tab comes into view.
    m_logStamp = logStamp();
    if (m_library.entriesReady())
        reloadEntries();
    else
        m_library.whenEntriesReady();
    refreshProxyFileURLs();
    m_watcher.start();
    watchLog();
}

QString HistoryTabPresenter::logStamp() const
{
    const QFileInfo log(m_library.logPath());
    if (!log.exists())
        return {};
    return QString::number(log.size()) + QLatin1Char('@')
        + QString::number(log.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
}

void HistoryTabPresenter::watchLog()
{
    if (!m_logWatch) {
        m_logWatch = new QFileSystemWatcher(this);
        const auto settle = [this] { m_logSettle->start(); };
        connect(m_logWatch, &QFileSystemWatcher::fileChanged, this, settle);
        // The data folder too: a log made, replaced or restored there is a new file to follow.
        connect(m_logWatch, &QFileSystemWatcher::directoryChanged, this, settle);
    }
    const QStringList wanted{m_library.logPath(), m_library.dataFolder()};
    QStringList stale = m_logWatch->files() + m_logWatch->directories();
    stale.removeIf([&wanted](const QString &path) { return wanted.contains(path); });
    if (!stale.isEmpty())
        m_logWatch->removePaths(stale);
    for (const QString &path : wanted) {
        if (!m_logWatch->files().contains(path) && !m_logWatch->directories().contains(path) && QFileInfo::exists(path))
            m_logWatch->addPath(path);
    }
}

void HistoryTabPresenter::reloadEntries()
{
    // The list follows the library's cache; a demo list never changes.
    m_library.reloadEntries();
}

bool HistoryTabPresenter::loaded() const
{
    return m_list->filesReady() || m_library.entriesReady() || !m_list->entries().isEmpty();
}

bool HistoryTabPresenter::showsEmptyState() const
{
    return loaded() && m_list->entries().isEmpty();
}

bool HistoryTabPresenter::showsFailedSection() const
{
    return !m_list->entries().isEmpty() && !m_failed.isEmpty();
}

// --- Source filter ---------------------------------------------------------------------------

void HistoryTabPresenter::setSourceFilter(const QStringList &videoIds, const QStringList &filenames)
{
    m_sourceFilter = HistoryFilter::SourceFilter{QSet<QString>(videoIds.begin(), videoIds.end()),
                                                 QSet<QString>(filenames.begin(), filenames.end())};
    m_list->setSourceFilter(m_sourceFilter);
    Q_EMIT sourceFilterChanged();
}

void HistoryTabPresenter::clearSourceFilter()
{
    m_sourceFilter.reset();
    m_list->setSourceFilter(std::nullopt);
    Q_EMIT sourceFilterChanged();
}

QString HistoryTabPresenter::sourceFilterText() const
{
    qsizetype matched = 0;
    if (m_sourceFilter) {
        const EntryStore &entries = m_list->entries();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (m_sourceFilter->videoIds.contains(entries.text(i, EntryStore::Field::VideoId))
                || m_sourceFilter->filenames.contains(entries.text(i, EntryStore::Field::Filename)))
                ++matched;
        }
    }
    return QStringLiteral("showing %1 sources from report").arg(matched);
}

// --- Drops -----------------------------------------------------------------------------------

bool HistoryTabPresenter::handleDrop(const QMimeData &data)
{
    if (FilmIconDragView::isDragging()) {
        FilmIconDragView::setDragging(false);
        return false;
    }
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile())
            handleDroppedFile(url.toLocalFile());
    }
    return true;
}

void HistoryTabPresenter::handleDroppedFile(const QString &path)
{
    // A folder is scanned for media files, which may take a while on a large one.
    const QString library = m_library.folder();
    QPointer<HistoryTabPresenter> self(this);
    auto future = WorkPool::run([path, library] { return HistoryDropRules::forFile(path, library); });
    future.then(QCoreApplication::instance(), [self](const DropDecision::Decision &decision) {
        if (!self)
            return;
        switch (decision.action) {
        case DropDecision::Action::OpenReport:
            Q_EMIT self->timelineDropped(decision.path);
            break;
        case DropDecision::Action::AdoptFile:
            self->m_externalFile = ExternalFileItem{QUuid::createUuid(), decision.path};
            Q_EMIT self->adoptionChanged();
            break;
        case DropDecision::Action::AdoptBatch:
            self->setBatchAdoptFiles(decision.files);
            break;
        default:
            break;
        }
    });
}

// --- Adoption sheets ---------------------------------------------------------------------------

void HistoryTabPresenter::setBatchAdoptFiles(const QStringList &files)
{
    m_batchFiles = files;
    Q_EMIT adoptionChanged();
}

void HistoryTabPresenter::externalFileSheetClosed(bool viaOwnDismiss)
{
    m_externalFile.reset();
    Q_EMIT adoptionChanged();
    if (viaOwnDismiss) {
        reloadEntries();
        refreshProxyFileURLs();
    }
}

void HistoryTabPresenter::batchAdoptSheetClosed(bool viaOwnDismiss)
{
    m_batchFiles.reset();
    Q_EMIT adoptionChanged();
    if (viaOwnDismiss) {
        reloadEntries();
        refreshProxyFileURLs();
    }
}

// --- Re-download ---------------------------------------------------------------------------------

void HistoryTabPresenter::prepareRedownload()
{
    const QSet<QUuid> withFiles = m_list->checkedWithFiles();
    m_plan = RedownloadPlan::prepare(m_list->checkedEntries(),
                                     [&withFiles](const HistoryEntry &entry) { return withFiles.contains(entry.id); });
    switch (RedownloadPlan::next(m_plan)) {
    case RedownloadPlan::Next::Nothing:
        break;
    case RedownloadPlan::Next::FireAll:
        fireRedownload(true);
        break;
    case RedownloadPlan::Next::Confirm:
        Q_EMIT redownloadConfirmRequested();
        break;
    }
}

void HistoryTabPresenter::fireRedownload(bool includeExisting)
{
    if (const auto info = RedownloadPlan::batch(m_plan, includeExisting))
        AppBus::shared().postRedownloadBatch(*info);
}

// --- Labels ----------------------------------------------------------------------------------

void HistoryTabPresenter::applyBatchLabel(const QString &label)
{
    // The text as typed, for every checked id that still has its entry.
    QList<DownloadLog::LabelChange> changes;
    for (const HistoryEntry &entry : m_list->labelChecked(label))
        changes.append({entry.videoId, entry.filename, label});
    if (changes.isEmpty())
        return;
    // One rewrite of each log under the log's lock; the window never waits for it.
    QPointer<HistoryTabPresenter> self(this);
    WorkPool::run([changes, log = &m_library.log()] { return log->updateLabels(changes); })
        .then(QCoreApplication::instance(), [self, wanted = changes.size()](int written) {
            if (!self)
                return;
            if (written < wanted)
                self->m_list->labelsNotStored(wanted - written);
            Q_EMIT self->labelsWritten();
        });
}

// --- Library banners ---------------------------------------------------------------------------

void HistoryTabPresenter::dismissUnlogged()
{
    m_watcher.dismissCurrent();
}

void HistoryTabPresenter::adoptUnlogged()
{
    setBatchAdoptFiles(m_watcher.unloggedFiles());
}

void HistoryTabPresenter::clearOrphan(const QString &key)
{
    m_library.originalSources().deleteKey(key);
    m_watcher.restart();
}

std::optional<QString> HistoryTabPresenter::orphanFile(const QString &key) const
{
    return LibraryBannerText::orphanFileURL(key, m_library.folder(), m_list->loggedNames());
}

// --- Proxies -------------------------------------------------------------------------------------

void HistoryTabPresenter::refreshProxyFileURLs()
{
    const QString library = m_library.folder();
    QPointer<HistoryTabPresenter> self(this);
    // Scans may overlap and finish in any order: only the latest one's answer is kept.
    const quint64 scan = ++m_proxyScan;
    // Shared copies: even naming each entry's file takes the GUI thread too long at 100,000 rows.
    WorkPool::run([entries = m_list->entries(), known = m_list->foundFiles(), library] {
        QHash<QUuid, QStringList> found;
        const QDir folder(library);
        // One read of the proxy folder: a test of the disk per possible proxy of every entry took
        // seconds of a core at 100,000 rows.
        const QSet<QString> proxyNames = ProxyQueueManager::proxyFolderNames(library);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // The entry's file as a proxy job finds it (the located or found file first), so that
            // the proxies of a renamed or located file are found under its own name.
            const std::optional<QString> file = known.at(i, entries);
            const QStringList proxies = ProxyQueueManager::findExistingProxies(
                file ? *file : folder.filePath(entries.text(i, EntryStore::Field::Filename)), library, proxyNames);
            if (!proxies.isEmpty())
                found.insert(entries.id(i), proxies);
        }
        return found;
    }).then(QCoreApplication::instance(), [self, scan](const QHash<QUuid, QStringList> &found) {
        // Continued on the application, not on this tab: the tab may go while the scan runs.
        if (!self || scan != self->m_proxyScan)
            return;
        self->m_proxyFiles = found;
        self->m_proxies->setFileURLs(found);
        Q_EMIT self->proxyFilesChanged();
    });
}

void HistoryTabPresenter::batchGenerateProxy(const QString &tier, ProxyQueueManager::Format format)
{
    for (const HistoryEntry &entry : m_list->checkedEntries()) {
        if (m_proxies->progress(entry.id) || m_proxies->hasProcess(entry.id))
            continue;
        m_proxies->generateProxy(entry.id, m_list->rowFile(entry), tier, format, entry.url, entry.filename);
    }
}

// --- Failed downloads ----------------------------------------------------------------------------

void HistoryTabPresenter::reloadFailed()
{
    m_failed = FailedDownloadStore::load();
    Q_EMIT failedChanged();
}

void HistoryTabPresenter::toggleShowFailed()
{
    m_showFailed = !m_showFailed;
    Q_EMIT failedChanged();
}

void HistoryTabPresenter::dismissFailed(const QString &url)
{
    FailedDownloadStore::remove(url);
    reloadFailed();
}

void HistoryTabPresenter::retryFailed(const QString &url)
{
    // The record leaves the store before the main window queues the address again.
    dismissFailed(url);
    AppBus::shared().postRetryFailedDownload(url);
}

void HistoryTabPresenter::clearAllFailed()
{
    FailedDownloadStore::clearAll();
    m_failed.clear();
    Q_EMIT failedChanged();
}

void HistoryTabPresenter::showHelpFor(const FailedDownload &record)
{
    Q_EMIT helpRequested(classifyDownloadError(record.error).faqAnchor);
}

QString HistoryTabPresenter::failedTitle(qsizetype count)
{
    return QStringLiteral("failed (%1)").arg(count);
}

// --- Row actions ---------------------------------------------------------------------------------

namespace {

void putOnClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

void HistoryTabPresenter::copyCitation(const HistoryEntry &entry, const QString &style) const
{
    putOnClipboard(HistoryCitation::citation(entry, style));
}

void HistoryTabPresenter::copyAttribution(const HistoryEntry &entry) const
{
    const std::optional<OriginalSource> record = m_library.originalSources().lookup(entry.videoId, entry.filename);
    const QString credit = HistoryCitation::onScreenCredit(m_settings, entry, record);
    if (!credit.isEmpty())
        putOnClipboard(credit);
}

void HistoryTabPresenter::copyFilePath(const HistoryEntry &entry)
{
    if (const std::optional<QString> file = m_list->rowFile(entry))
        putOnClipboard(*file);
}

void HistoryTabPresenter::copyURL(const HistoryEntry &entry) const
{
    putOnClipboard(entry.url);
}

bool HistoryTabPresenter::openSourceURL(const HistoryEntry &entry) const
{
    const QUrl url(entry.url.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

bool HistoryTabPresenter::showInFolder(const HistoryEntry &entry)
{
    const std::optional<QString> file = m_list->rowFile(entry);
    if (!file)
        return false;
    revealFile(*file);
    return true;
}

void HistoryTabPresenter::revealFile(const QString &path) const
{
    RevealFile::show(path, m_window);
}

void HistoryTabPresenter::setWindow(QWidget *window)
{
    m_window = window;
    m_locate->setWindow(window);
}
