#include "ui/main/MainWindowPresenter.h"

#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/download/QueueListModel.h"
#include "core/history/HistoryFileLookup.h"
#include "core/records/Library.h"
#include "core/support/DropHandler.h"
#include "core/tools/ToolInstallFlow.h"
#include "core/tools/ToolLocator.h"
#include "ui/main/AddressText.h"
#include "ui/main/DownloadDecision.h"
#include "ui/main/preview/PreviewPresenter.h"
#include "ui/main/QueueDisplay.h"
#include "ui/main/QueueDisplayModel.h"
#include "ui/main/rules/PreviewTarget.h"
#include "ui/main/rules/SourceDetails.h"
#include "ui/main/rules/UpdateReminder.h"
#include "ui/widgets/HuePulse.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

MainWindowPresenter::MainWindowPresenter(QueueBackend *queue, ToolInstallFlow *tools, Library &library,
                                         Defaults &settings, QObject *parent)
    : QObject(parent)
    , m_tools(tools)
    , m_queue(queue)
    , m_library(library)
    , m_settings(settings)
    , m_label(new LabelFieldPresenter([&library] { return library.projectLabels(); }, this))
    , m_preview(new PreviewPresenter(this))
    , m_sourceDetails(new SourceDetails(library, this))
    , m_helpPulse(new HuePulse(this))
    , m_updateReminder(new UpdateReminder(settings, this))
    , m_tour(new GuidedTour(settings, library, this, this))
    , m_drops(nullptr)
{
    m_queue->setParent(this);
    // The offered labels come from the library's entries, read off the GUI thread, and follow them.
    connect(&library, &Library::entriesChanged, m_label, &LabelFieldPresenter::reloadTags);
    m_wasEmpty = m_queue->items().isEmpty();
    m_wasErrorState = isErrorState();
    connectPreview();
    connectTourAndDrops();

    connect(m_tools, &ToolInstallFlow::isInstallingChanged, this, &MainWindowPresenter::controlsChanged);
    connect(m_label, &LabelFieldPresenter::changed, this, &MainWindowPresenter::controlsChanged);
    connect(m_queue, &QueueBackend::itemsChanged, this, &MainWindowPresenter::onQueueChanged);
    connect(m_queue, &QueueBackend::integrityFailedChanged, this, &MainWindowPresenter::integrityFailedChanged);

    AppBus &bus = AppBus::shared();
    connect(&bus, &AppBus::metadataTaggingComplete, this, &MainWindowPresenter::handleMetadataTagging);
    connect(&bus, &AppBus::retryFailedDownload, this, &MainWindowPresenter::handleRetryFailedDownload);
    connect(&bus, &AppBus::openURL, this, &MainWindowPresenter::handleOpenURL);
    connect(&bus, &AppBus::redownloadBatch, this, &MainWindowPresenter::handleRedownloadBatch);
    connect(&bus, &AppBus::debugInjectError, this, &MainWindowPresenter::handleDebugInjectError);
    connect(&bus, &AppBus::debugClearError, this, &MainWindowPresenter::handleDebugClearError);
    connect(&bus, &AppBus::debugClearAll, this, &MainWindowPresenter::handleDebugClearAll);
}

MainWindowPresenter::~MainWindowPresenter() = default;

void MainWindowPresenter::appear()
{
    if (!m_tools->locator().binariesInstalled())
        setShowSetup(true);
    m_label->reloadTags();
}

void MainWindowPresenter::setShowSetup(bool shown)
{
    if (m_showSetup == shown)
        return;
    m_showSetup = shown;
    Q_EMIT showSetupChanged(shown);
}

bool MainWindowPresenter::isInstalling() const
{
    return m_tools->isInstalling();
}

void MainWindowPresenter::setUrlText(const QString &text)
{
    const QString kept = AddressText::normalizeField(text);
    // A shown banner closes on every change, its file stays for the next banner to replace.
    if (m_duplicateEntry) {
        m_duplicateEntry.reset();
        Q_EMIT bottomMessagesChanged();
    }
    if (kept == m_urlText)
        return;
    m_urlText = kept;
    Q_EMIT urlTextChanged(kept);
    Q_EMIT controlsChanged();
}

bool MainWindowPresenter::isImageAddress() const
{
    return m_queue->isImageURL(m_urlText.trimmed());
}

bool MainWindowPresenter::canDownload() const
{
    return !m_urlText.trimmed().isEmpty() && !m_tools->isInstalling() && m_tools->locator().binariesInstalled()
        && m_label->isValid() && !m_isCheckingPlaylist;
}

void MainWindowPresenter::chooseQuality(const QString &menuEntry)
{
    const QualitySelection before = m_quality;
    m_quality.choose(menuEntry);
    if (!(m_quality == before))
        Q_EMIT qualityChanged();
}

void MainWindowPresenter::setShowDownloadInfo(bool shown)
{
    if (m_showDownloadInfo == shown)
        return;
    m_showDownloadInfo = shown;
    Q_EMIT showDownloadInfoChanged(shown);
}

void MainWindowPresenter::toggleOriginalSource()
{
    setShowOriginalSource(!m_showOriginalSource);
}

void MainWindowPresenter::setShowOriginalSource(bool shown)
{
    if (m_showOriginalSource == shown)
        return;
    m_showOriginalSource = shown;
    Q_EMIT originalSourceChanged();
}

void MainWindowPresenter::setOriginalSourceDraft(const OriginalSourceDraft &draft)
{
    if (m_originalSourceDraft == draft)
        return;
    m_originalSourceDraft = draft;
    Q_EMIT originalSourceChanged();
}

void MainWindowPresenter::setCheckingPlaylist(bool checking)
{
    if (m_isCheckingPlaylist == checking)
        return;
    m_isCheckingPlaylist = checking;
    Q_EMIT playlistChanged();
    Q_EMIT controlsChanged();
}

void MainWindowPresenter::setExternalFileItem(const std::optional<ExternalFileItem> &item)
{
    m_externalFileItem = item;
    Q_EMIT adoptionChanged();
}

void MainWindowPresenter::setBatchAdoptFiles(const std::optional<QStringList> &files)
{
    m_batchAdoptFiles = files;
    Q_EMIT adoptionChanged();
}

bool MainWindowPresenter::integrityFailed() const
{
    return m_queue->integrityFailed();
}

void MainWindowPresenter::closeIntegrityAlert(bool reinstall)
{
    m_queue->setIntegrityFailed(false);
    if (reinstall)
        m_tools->installOrUpdate();
}

void MainWindowPresenter::openHelp()
{
    // From an error, the help window opens at the part on updating the download engine.
    if (isErrorState())
        m_settings.setHelpOpenedFromError(true);
    Q_EMIT helpWindowRequested();
}

void MainWindowPresenter::openHistory()
{
    Q_EMIT historyWindowRequested();
}

void MainWindowPresenter::handleMetadataTagging(int count)
{
    if (count < 1)
        return;
    m_taggingMessage = QStringLiteral("updated source metadata on %1 file%2 - this only happens once!")
                           .arg(count)
                           .arg(count == 1 ? QString() : QStringLiteral("s"));
    Q_EMIT bottomMessagesChanged();
    // Each arrival clears after its own delay; none is cancelled.
    QTimer::singleShot(m_timings.taggingMessageMs, this, [this] {
        m_taggingMessage.clear();
        Q_EMIT bottomMessagesChanged();
    });
}

void MainWindowPresenter::handleRetryFailedDownload(const QString &url)
{
    Q_EMIT bringForwardRequested();
    enqueueSingle(url);
}

void MainWindowPresenter::handleOpenURL(const QString &url)
{
    // Only fills the field: nothing is queued without a press of download.
    setUrlText(url);
    Q_EMIT bringForwardRequested();
}

void MainWindowPresenter::handleRedownloadBatch(const RedownloadBatchInfo &batch)
{
    Q_EMIT bringForwardRequested();
    for (const RedownloadBatchInfo::Item &entry : batch.items) {
        const QString url = entry.url.trimmed();
        if (!url.isEmpty())
            appendItem(url, entry.tag, std::nullopt, std::nullopt);
    }
    if (batch.skippedCount >= 1) {
        m_redownloadSkipNote = QueueDisplay::redownloadSkipNote(batch.skippedCount);
        Q_EMIT queueChanged();
    }
}

void MainWindowPresenter::handleDebugInjectError(const QString &label, const QString &raw)
{
    m_queue->injectDebugError(label, raw);
}

void MainWindowPresenter::handleDebugClearError(const QString &label)
{
    m_queue->clearDebugError(label);
}

void MainWindowPresenter::handleDebugClearAll()
{
    m_queue->clearAllDebugItems();
}

void MainWindowPresenter::download()
{
    // A pending suggestion becomes the label before anything is queued.
    m_label->accept();
    const QString address = m_urlText.trimmed();
    if (m_library.entriesReady())
        return decideDownload(address);
    // The log is still being read (a large library just after start-up): the press is answered
    // when the read ends, never by reading the log here. A second press meanwhile is the same.
    if (m_downloadPending)
        return;
    m_downloadPending = true;
    m_library.whenEntriesReady().then(this, [this, address] {
        m_downloadPending = false;
        decideDownload(address);
    });
}

void MainWindowPresenter::decideDownload(const QString &address)
{
    const DownloadDecision decision = ::decideDownload(
        address, m_queue->items(), [this](const QString &url) { return m_library.entryForURL(url); },
        [this](const QString &url) { return m_queue->isImageURL(url); });
    switch (decision.kind) {
    case DownloadDecision::Kind::AlreadyInQueue:
        showAlreadyInQueue();
        return;
    case DownloadDecision::Kind::AlreadyLogged:
        setDuplicateEntry(decision.loggedEntry, HistoryFileLookup::findFile(*decision.loggedEntry, m_library.folder(),
                                                                             m_library.loggedFileNames()));
        return;
    case DownloadDecision::Kind::DirectImage:
        enqueueSingle(address);
        return;
    case DownloadDecision::Kind::ProbePlaylist:
        probePlaylist(address);
        return;
    }
}

void MainWindowPresenter::showAlreadyInQueue()
{
    m_duplicateMessage = QStringLiteral("already in queue");
    Q_EMIT bottomMessagesChanged();
    // Each press schedules its own clear, which may end a later press's message early.
    QTimer::singleShot(m_timings.alreadyInQueueMs, this, [this] {
        m_duplicateMessage.clear();
        Q_EMIT bottomMessagesChanged();
    });
}

void MainWindowPresenter::probePlaylist(const QString &address)
{
    setCheckingPlaylist(true);
    m_queue->checkPlaylist(address).then(this, [this, address](const std::optional<QList<PlaylistItem>> &entries) {
        if (!entries) {
            enqueueSingle(address);
        } else {
            m_playlistItems = *entries;
            m_playlistSingleURL = singleEntryURL(address, *entries);
            m_showPlaylistDialog = true;
            Q_EMIT playlistChanged();
        }
        setCheckingPlaylist(false);
    });
}

void MainWindowPresenter::enqueueSingle(const QString &url)
{
    if (m_queue->isImageURL(url)) {
        m_queue->downloadImage(url, m_label->text());
    } else {
        const QString trimmed = url.trimmed();
        if (!trimmed.isEmpty())
            appendItem(trimmed, m_label->text(), m_quality.itemAudioFormat(), populatedDraft());
    }
    Q_EMIT focusAddressFieldRequested(false);
    resetEntryForm();
    // The empty field takes the keyboard again once this turn of the event loop is over.
    QTimer::singleShot(0, this, [this] { Q_EMIT focusAddressFieldRequested(true); });
}

void MainWindowPresenter::appendItem(const QString &url, const QString &tag, const std::optional<AudioFormat> &audioFormat,
                                 const std::optional<OriginalSourceDraft> &originalSource,
                                 const QString &listedTitle)
{
    QueueItem item;
    item.url = url;
    item.listedTitle = listedTitle;
    item.quality = m_quality.selectedQuality;
    item.tag = tag;
    item.audioFormat = audioFormat;
    item.originalSource = originalSource;
    item.state = DownloadState::idle();
    item.statusMessage = QStringLiteral("Queued");
    m_queue->enqueue(item);
}

std::optional<OriginalSourceDraft> MainWindowPresenter::populatedDraft() const
{
    if (m_originalSourceDraft.isPopulated())
        return m_originalSourceDraft;
    return std::nullopt;
}

void MainWindowPresenter::setDuplicateEntry(const std::optional<HistoryEntry> &entry, const std::optional<QString> &path)
{
    m_duplicateEntry = entry;
    m_duplicateFilePath = path;
    Q_EMIT bottomMessagesChanged();
}

QString MainWindowPresenter::duplicateBannerText() const
{
    if (!m_duplicateEntry)
        return {};
    return ::duplicateBannerText(*m_duplicateEntry, m_duplicateFilePath.has_value());
}

void MainWindowPresenter::revealDuplicate()
{
    if (!m_duplicateFilePath)
        return;
    Q_EMIT revealFileRequested(*m_duplicateFilePath);
    dismissDuplicate();
}

void MainWindowPresenter::downloadAgain()
{
    const QString address = m_urlText.trimmed();
    dismissDuplicate();
    // No queue check, no log check and no playlist probe: the user has seen the banner.
    enqueueSingle(address);
}

void MainWindowPresenter::dismissDuplicate()
{
    m_duplicateEntry.reset();
    Q_EMIT bottomMessagesChanged();
}

void MainWindowPresenter::confirmPlaylist(const QList<PlaylistItem> &entries, const QString &label)
{
    m_showPlaylistDialog = false;
    Q_EMIT playlistChanged();
    queuePlaylistEntries(entries, label);
    resetEntryForm();
}

void MainWindowPresenter::playlistSingleOnly(const QString &label)
{
    m_showPlaylistDialog = false;
    Q_EMIT playlistChanged();
    if (!m_playlistSingleURL)
        return;
    PlaylistItem single;
    single.url = *m_playlistSingleURL;
    queuePlaylistEntries({single}, label);
    resetEntryForm();
}

void MainWindowPresenter::cancelPlaylist()
{
    m_showPlaylistDialog = false;
    Q_EMIT playlistChanged();
}

void MainWindowPresenter::queuePlaylistEntries(const QList<PlaylistItem> &entries, const QString &label)
{
    // Fixed once for all entries.
    const std::optional<AudioFormat> audioFormat = m_quality.itemAudioFormat();
    const std::optional<OriginalSourceDraft> originalSource = populatedDraft();
    for (const PlaylistItem &entry : entries) {
        const QString url = entry.url.trimmed();
        if (!url.isEmpty())
            appendItem(url, label, audioFormat, originalSource, entry.title);
    }
}

void MainWindowPresenter::resetEntryForm()
{
    setUrlText({});
    m_label->reloadTags();
    setOriginalSourceDraft(OriginalSourceDraft());
    setShowOriginalSource(false);
}

QList<QueueItem> MainWindowPresenter::items() const
{
    return m_queue->items();
}

QList<QueueItem> MainWindowPresenter::sortedItems() const
{
    return QueueDisplay::sortedItems(m_queue->items());
}

QAbstractItemModel *MainWindowPresenter::queueRows()
{
    if (!m_queueRows)
        m_queueRows = new QueueDisplayModel(new QueueListModel(m_queue, this), this);
    return m_queueRows;
}

bool MainWindowPresenter::isErrorState() const
{
    return QueueDisplay::isErrorState(m_queue->items());
}

void MainWindowPresenter::onQueueChanged()
{
    const QList<QueueItem> items = m_queue->items();
    const bool empty = items.isEmpty();
    if (empty && !m_wasEmpty)
        m_redownloadSkipNote.reset();
    m_wasEmpty = empty;
    followErrorState();
    Q_EMIT queueChanged();
    // A picked row that left the queue hands the preview back to the newest file, its media
    // included: the name, the reveal target and the source-details key already follow it.
    if (!m_selectedItemId.isNull()
        && std::none_of(items.cbegin(), items.cend(), [this](const QueueItem &item) { return item.id == m_selectedItemId; })) {
        m_selectedItemId = QUuid();
        Q_EMIT selectionChanged();
        if (const std::optional<QString> newest = m_queue->mostRecentFile())
            m_preview->showPickedFile(*newest);
        else
            m_preview->showNewFile(std::nullopt);
    }
    Q_EMIT previewChanged();
}

void MainWindowPresenter::selectQueueItem(const QueueItem &item)
{
    // Picking the picked row again starts its preview over (the poster comes back).
    if (item.state.kind() != DownloadState::Kind::Complete || !item.fileURL)
        return;
    m_selectedItemId = item.id;
    Q_EMIT selectionChanged();
    m_preview->showPickedFile(item.fileURL->toLocalFile());
    Q_EMIT previewChanged();
}

void MainWindowPresenter::removeItem(const QUuid &id)
{
    m_queue->remove(id);
}

void MainWindowPresenter::retryItem(const QUuid &id)
{
    m_queue->retry(id);
}

bool MainWindowPresenter::canCancel(const QUuid &id) const
{
    return !id.isNull() && m_queue->currentItemId() == id;
}

void MainWindowPresenter::cancelItem(const QUuid &id)
{
    if (canCancel(id))
        m_queue->cancelCurrent();
}

void MainWindowPresenter::clearFinished()
{
    m_queue->clearFinished();
}

void MainWindowPresenter::openHelpAt(const QString &faqAnchor)
{
    Q_EMIT helpWindowRequested(faqAnchor);
}

namespace {

PreviewTarget::RecentFile recentFileOf(const QueueBackend &queue)
{
    const std::optional<QString> file = queue.mostRecentFile();
    return {file ? std::optional<QUrl>(QUrl::fromLocalFile(*file)) : std::nullopt, queue.mostRecentFilename(),
            queue.mostRecentVideoId()};
}

} // namespace

void MainWindowPresenter::connectPreview()
{
    connect(m_queue, &QueueBackend::mostRecentFileChanged, this, &MainWindowPresenter::handleNewFile);
}

std::optional<QString> MainWindowPresenter::previewFilePath() const
{
    const std::optional<QUrl> file = PreviewTarget::fileURL(m_queue->items(), m_selectedItemId, recentFileOf(*m_queue));
    if (!file)
        return std::nullopt;
    return file->toLocalFile();
}

QString MainWindowPresenter::previewFilename() const
{
    return PreviewTarget::filename(m_queue->items(), m_selectedItemId, recentFileOf(*m_queue));
}

QString MainWindowPresenter::previewVideoId() const
{
    return PreviewTarget::videoId(m_queue->items(), m_selectedItemId, recentFileOf(*m_queue));
}

void MainWindowPresenter::handleNewFile()
{
    // The newest file always takes over from a picked row.
    if (!m_selectedItemId.isNull()) {
        m_selectedItemId = QUuid();
        Q_EMIT selectionChanged();
    }
    m_preview->showNewFile(m_queue->mostRecentFile());
    Q_EMIT previewChanged();
}

void MainWindowPresenter::followErrorState()
{
    const bool errorState = isErrorState();
    if (errorState == m_wasErrorState)
        return;
    m_wasErrorState = errorState;
    if (errorState)
        m_helpPulse->start();
    else
        m_helpPulse->stop();
}

void MainWindowPresenter::connectTourAndDrops()
{
    m_drops = new DropHandler([this] { return m_tour->acceptsDrops(); },
                              [this](const QString &address) { return m_queue->isImageURL(address); }, this);
    connect(m_drops, &DropHandler::decided, this, &MainWindowPresenter::takeDrop);
    connect(m_tour, &GuidedTour::positionChanged, this, &MainWindowPresenter::layoutChanged);
    connect(m_tools, &ToolInstallFlow::isInstallingChanged, this, &MainWindowPresenter::layoutChanged);
    connect(m_tools, &ToolInstallFlow::showUpdateResultChanged, this, &MainWindowPresenter::layoutChanged);
    connect(this, &MainWindowPresenter::showSetupChanged, this, &MainWindowPresenter::layoutChanged);
}

bool MainWindowPresenter::updateLogVisible() const
{
    return (m_tools->isInstalling() || m_tools->showUpdateResult()) && !m_showSetup;
}

bool MainWindowPresenter::downloadAreaVisible() const
{
    return m_tour->downloadAreaVisible();
}

bool MainWindowPresenter::showAdoptDropZone() const
{
    return m_queue->items().isEmpty() && !previewFilePath();
}

void MainWindowPresenter::adoptPickedFile(const QString &path)
{
    setExternalFileItem(ExternalFileItem{QUuid::createUuid(), path});
}

void MainWindowPresenter::windowClosed()
{
    m_tour->windowClosed();
}

void MainWindowPresenter::setOriginalSourceEditorOpen(bool open)
{
    setShowOriginalSource(open);
}

void MainWindowPresenter::openHistoryWindow()
{
    Q_EMIT demoHistoryWindowRequested();
}

void MainWindowPresenter::takeDrop(const DropDecision::Decision &decision)
{
    switch (decision.action) {
    case DropDecision::Action::OpenReport:
        Q_EMIT reportRequested(decision.path);
        return;
    case DropDecision::Action::AdoptFile:
        adoptPickedFile(decision.path);
        return;
    case DropDecision::Action::AdoptBatch:
        setBatchAdoptFiles(decision.files);
        return;
    case DropDecision::Action::DownloadImage:
        m_queue->downloadImage(decision.address, m_label->text());
        return;
    case DropDecision::Action::FillAddress:
        setUrlText(decision.address);
        return;
    case DropDecision::Action::Ignore:
    case DropDecision::Action::ScanFolder:
        return;
    }
}
