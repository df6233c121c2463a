/*
 * Holds the state behind the main window and joins the queue, the tool installation, the library
 * and the application bus to it. Bus requests arrive in the handle... methods, which fill the
 * address, add to the queue or set a message. The setters store a value and then emit a signal, so
 * a listener that reads the model back sees the new state. What decides whether a download may
 * start is spread over several objects, and their changes are gathered into controlsChanged().
 */
#include "MainWindowModel.h"

#include "AddressText.h"
#include "base/AppBus.h"
#include "base/Defaults.h"
#include "main/rules/SourceDetails.h"
#include "main/rules/UpdateReminder.h"
#include "preview/PreviewModel.h"
#include "QueueDisplay.h"
#include "records/Library.h"
#include "support/DropHandler.h"
#include "tools/ToolInstallFlow.h"
#include "tools/ToolLocator.h"
#include "widgets/HuePulse.h"

#include <QTimer>

MainWindowModel::MainWindowModel(QueueBackend *queue, ToolInstallFlow *tools, Library &library, QObject *parent)
    : QObject(parent)
    , m_tools(tools)
    , m_queue(queue)
    , m_library(library)
    , m_label(new LabelFieldModel(this))
    , m_preview(new PreviewModel(this))
    , m_sourceDetails(new SourceDetails(this))
    , m_helpPulse(new HuePulse(this))
    , m_updateReminder(new UpdateReminder(this))
    , m_tour(new GuidedTour(this, this))
    , m_drops(nullptr)
{
    // The model becomes the queue's parent, so the queue is deleted with it. The tool flow and the
    // library are not taken over and have to outlive the model's use of them.
    m_queue->setParent(this);
    // The offered labels come from the library's entries, read off the GUI thread, and follow them.
    m_label->setTagSource([&library] { return library.projectLabels(); });
    connect(&library, &Library::entriesChanged, m_label, &LabelFieldModel::reloadTags);
    // Starting values, taken before the queue's signals are connected. An error already in the
    // queue at this point counts as the old state, so followErrorState() does not treat it as a
    // change.
    m_wasEmpty = m_queue->items().isEmpty();
    m_wasErrorState = isErrorState();
    connectPreview();
    connectTourAndDrops();

    connect(m_tools, &ToolInstallFlow::isInstallingChanged, this, &MainWindowModel::controlsChanged);
    connect(m_label, &LabelFieldModel::changed, this, &MainWindowModel::controlsChanged);
    connect(m_queue, &QueueBackend::itemsChanged, this, &MainWindowModel::onQueueChanged);
    connect(m_queue, &QueueBackend::integrityFailedChanged, this, &MainWindowModel::integrityFailedChanged);

    AppBus &bus = AppBus::shared();
    connect(&bus, &AppBus::metadataTaggingComplete, this, &MainWindowModel::handleMetadataTagging);
    connect(&bus, &AppBus::retryFailedDownload, this, &MainWindowModel::handleRetryFailedDownload);
    connect(&bus, &AppBus::openURL, this, &MainWindowModel::handleOpenURL);
    connect(&bus, &AppBus::redownloadBatch, this, &MainWindowModel::handleRedownloadBatch);
    connect(&bus, &AppBus::debugInjectError, this, &MainWindowModel::handleDebugInjectError);
    connect(&bus, &AppBus::debugClearError, this, &MainWindowModel::handleDebugClearError);
    connect(&bus, &AppBus::debugClearAll, this, &MainWindowModel::handleDebugClearAll);
}

MainWindowModel::~MainWindowModel() = default;

void MainWindowModel::appear()
{
    // Missing tools open the setup; nothing here closes it again when they are present.
    if (!m_tools->locator().binariesInstalled())
        setShowSetup(true);
    m_label->reloadTags();
}

void MainWindowModel::setShowSetup(bool shown)
{
    if (m_showSetup == shown)
        return;
    m_showSetup = shown;
    Q_EMIT showSetupChanged(shown);
}

bool MainWindowModel::isInstalling() const
{
    return m_tools->isInstalling();
}

void MainWindowModel::setUrlText(const QString &text)
{
    const QString kept = AddressText::normalizeField(text);
    // A shown banner closes on every change, its file stays for the next banner to replace.
    if (m_duplicateEntry) {
        m_duplicateEntry.reset();
        Q_EMIT bottomMessagesChanged();
    }
    // Tested only after the banner is closed, so setting the same text again still closes the
    // banner but sends no text signals. The comparison uses the normalised text: an edit that
    // normalises to the kept address counts as no change.
    if (kept == m_urlText)
        return;
    m_urlText = kept;
    Q_EMIT urlTextChanged(kept);
    Q_EMIT controlsChanged();
}

bool MainWindowModel::isImageAddress() const
{
    return m_queue->isImageURL(m_urlText.trimmed());
}

bool MainWindowModel::canDownload() const
{
    // An address of spaces alone counts as empty. Changes to the address, the label, the
    // installation and the playlist check each lead to controlsChanged(), which is the moment to
    // ask this again; a new condition here needs the same signal.
    return !m_urlText.trimmed().isEmpty() && !m_tools->isInstalling() && m_tools->locator().binariesInstalled()
        && m_label->isValid() && !m_isCheckingPlaylist;
}

void MainWindowModel::chooseQuality(const QString &menuEntry)
{
    // The choice is made on the selection itself, so a copy from before is needed to tell whether
    // the menu entry changed anything.
    const QualitySelection before = m_quality;
    m_quality.choose(menuEntry);
    if (!(m_quality == before))
        Q_EMIT qualityChanged();
}

void MainWindowModel::setShowDownloadInfo(bool shown)
{
    if (m_showDownloadInfo == shown)
        return;
    m_showDownloadInfo = shown;
    Q_EMIT showDownloadInfoChanged(shown);
}

void MainWindowModel::toggleOriginalSource()
{
    setShowOriginalSource(!m_showOriginalSource);
}

void MainWindowModel::setShowOriginalSource(bool shown)
{
    if (m_showOriginalSource == shown)
        return;
    m_showOriginalSource = shown;
    Q_EMIT originalSourceChanged();
}

void MainWindowModel::setOriginalSourceDraft(const OriginalSourceDraft &draft)
{
    if (m_originalSourceDraft == draft)
        return;
    m_originalSourceDraft = draft;
    Q_EMIT originalSourceChanged();
}

void MainWindowModel::setCheckingPlaylist(bool checking)
{
    if (m_isCheckingPlaylist == checking)
        return;
    m_isCheckingPlaylist = checking;
    Q_EMIT playlistChanged();
    // canDownload() depends on this flag, so the controls have to be told as well as the
    // playlist's listeners.
    Q_EMIT controlsChanged();
}

void MainWindowModel::setExternalFileItem(const std::optional<ExternalFileItem> &item)
{
    // No comparison with the old value here or in setBatchAdoptFiles(): each call emits, even when
    // the same files are set again.
    m_externalFileItem = item;
    Q_EMIT adoptionChanged();
}

void MainWindowModel::setBatchAdoptFiles(const std::optional<QStringList> &files)
{
    m_batchAdoptFiles = files;
    Q_EMIT adoptionChanged();
}

bool MainWindowModel::integrityFailed() const
{
    return m_queue->integrityFailed();
}

void MainWindowModel::closeIntegrityAlert(bool reinstall)
{
    // The flag belongs to the queue, and the model only passes on its change signal. It is cleared
    // whichever answer was given, and before a reinstall begins.
    m_queue->setIntegrityFailed(false);
    if (reinstall)
        m_tools->installOrUpdate();
}

void MainWindowModel::openHelp()
{
    // From an error, the help window opens at the part on updating the download engine.
    if (isErrorState())
        Defaults::shared().setHelpOpenedFromError(true);
    // Sent after the flag is set, so a window opened in answer to it can already read the flag.
    Q_EMIT helpWindowRequested();
}

void MainWindowModel::openHistory()
{
    Q_EMIT historyWindowRequested();
}

void MainWindowModel::handleMetadataTagging(int count)
{
    if (count < 1)
        return;
    // The second argument is only the plural ending: 1 gives "1 file", 3 gives "3 files".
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

void MainWindowModel::handleRetryFailedDownload(const QString &url)
{
    Q_EMIT bringForwardRequested();
    // Goes past decideDownload(), so neither the queue nor the log can turn a retry away. The item
    // takes the label, quality and source draft now in the form, not those of the failed one, and
    // the form is then reset as after any single download.
    enqueueSingle(url);
}

void MainWindowModel::handleOpenURL(const QString &url)
{
    // Only fills the field: nothing is queued without a press of download.
    setUrlText(url);
    Q_EMIT bringForwardRequested();
}

void MainWindowModel::handleRedownloadBatch(const RedownloadBatchInfo &batch)
{
    Q_EMIT bringForwardRequested();
    for (const RedownloadBatchInfo::Item &entry : batch.items) {
        const QString url = entry.url.trimmed();
        // Each item keeps the tag it came with, and the label field is not consulted. No audio
        // format or source draft is passed, but the quality is the one selected now, as
        // appendItem() reads it. The entry form is left as it is.
        if (!url.isEmpty())
            appendItem(url, entry.tag, std::nullopt, std::nullopt);
    }
    if (batch.skippedCount >= 1) {
        // The note is kept in the model and not in the queue, so its change has to be announced
        // here. A batch that skipped nothing leaves an earlier note untouched.
        m_redownloadSkipNote = QueueDisplay::redownloadSkipNote(batch.skippedCount);
        Q_EMIT queueChanged();
    }
}

void MainWindowModel::handleDebugInjectError(const QString &label, const QString &raw)
{
    // The debug handlers change nothing in the model itself; they only act on the queue.
    m_queue->injectDebugError(label, raw);
}

void MainWindowModel::handleDebugClearError(const QString &label)
{
    m_queue->clearDebugError(label);
}

void MainWindowModel::handleDebugClearAll()
{
    m_queue->clearAllDebugItems();
}
