/*
 * Builds the presenters of the window's sections, wires them together, and routes queue, tool and
 * application-wide events to the one concerned. Events from the app bus arrive in the handle
 * methods, which pass them to the address entry, the queue, the queue list or the messages, or ask
 * the surrounding window to come forward. Queue changes reach followErrorState(), which drives the
 * help pulse, and changes of tour, tools or setup sheet end in layoutChanged. The getters for
 * error state and visibility work out their answer at each call.
 */
#include "ui/main/MainWindowPresenter.h"

#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/tools/ToolInstallFlow.h"
#include "core/tools/ToolLocator.h"
#include "ui/main/AddressEntryPresenter.h"
#include "ui/main/BottomMessagesPresenter.h"
#include "ui/main/DropsPresenter.h"
#include "ui/main/LabelFieldPresenter.h"
#include "ui/main/preview/PreviewPresenter.h"
#include "ui/main/QualitySentencePresenter.h"
#include "ui/main/QueueDisplay.h"
#include "ui/main/QueueListPresenter.h"
#include "ui/main/rules/SourceDetails.h"
#include "ui/main/rules/UpdateReminder.h"
#include "ui/main/SourceDraftPresenter.h"
#include "ui/widgets/HuePulse.h"

// Members are initialised in the order the class declares them, so the label, sentence, source
// draft and messages must stay declared above m_addressEntry, which receives their pointers. The
// tour gets this object twice, as its TourWindow and as its parent, while the constructor body has
// not run yet: the queue list and the drops do not exist at that point.
MainWindowPresenter::MainWindowPresenter(QueueBackend *queue, ToolInstallFlow *tools, Library &library,
                                         Defaults &settings, QObject *parent)
    : QObject(parent)
    , m_tools(tools)
    , m_queue(queue)
    , m_library(library)
    , m_settings(settings)
    , m_label(new LabelFieldPresenter([&library] { return library.projectLabels(); }, this))
    , m_sentence(new QualitySentencePresenter(this))
    , m_sourceDraft(new SourceDraftPresenter(this))
    , m_messages(new BottomMessagesPresenter(this))
    , m_addressEntry(
          new AddressEntryPresenter(queue, tools, library, {m_label, m_sentence, m_sourceDraft, m_messages}, this))
    , m_preview(new PreviewPresenter(this))
    , m_sourceDetails(new SourceDetails(library, this))
    , m_helpPulse(new HuePulse(this))
    , m_updateReminder(new UpdateReminder(settings, this))
    , m_tour(new GuidedTour(settings, library, this, this))
{
    // Qt deletes children with their parent, which is how the presenter owns the queue.
    m_queue->setParent(this);
    // The offered labels come from the library's entries, read off the GUI thread, and follow them.
    connect(&library, &Library::entriesChanged, m_label, &LabelFieldPresenter::reloadTags);
    // The pulse follows the queue before the list hears of the change, so the footer redraws once.
    m_wasErrorState = isErrorState();
    // Qt calls directly connected slots in the order they were connected, so this line has to stay
    // above the making of QueueListPresenter. The error state was read just before, so the first
    // change is compared with the real state, and a queue that already ends in an error at this
    // point starts no pulse.
    connect(m_queue, &QueueBackend::itemsChanged, this, &MainWindowPresenter::followErrorState);
    m_queueList = new QueueListPresenter(m_queue, m_preview, this);
    connect(m_queueList, &QueueListPresenter::helpRequested, this, &MainWindowPresenter::helpWindowRequested);
    connect(m_messages, &BottomMessagesPresenter::revealFileRequested, this, &MainWindowPresenter::revealFileRequested);
    // Made after the queue list because it is handed that pointer by value; any earlier it would
    // receive null.
    m_drops = new DropsPresenter(m_queue, {m_tour, m_label, m_addressEntry, m_queueList}, this);
    connect(m_drops, &DropsPresenter::reportRequested, this, &MainWindowPresenter::reportRequested);
    connectLayout();

    connect(m_queue, &QueueBackend::integrityFailedChanged, this, &MainWindowPresenter::integrityFailedChanged);

    // The bus is shared by the application. With this object as receiver, Qt drops these
    // connections when the presenter is destroyed.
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
    // This check only opens the setup sheet. With the tools installed it leaves the flag as it is,
    // so a sheet already open is not closed here.
    if (!m_tools->locator().binariesInstalled())
        setShowSetup(true);
    m_label->reloadTags();
}

void MainWindowPresenter::setShowSetup(bool shown)
{
    // An unchanged value must stay silent, since showSetupChanged also sets off layoutChanged.
    if (m_showSetup == shown)
        return;
    m_showSetup = shown;
    Q_EMIT showSetupChanged(shown);
}

void MainWindowPresenter::windowClosed()
{
    m_tour->windowClosed();
}

bool MainWindowPresenter::integrityFailed() const
{
    return m_queue->integrityFailed();
}

void MainWindowPresenter::closeIntegrityAlert(bool reinstall)
{
    // Lowered before the install starts, so that a failure flagged during that call is not wiped
    // afterwards.
    m_queue->setIntegrityFailed(false);
    if (reinstall)
        m_tools->installOrUpdate();
}

bool MainWindowPresenter::isErrorState() const
{
    return QueueDisplay::isErrorState(m_queue->items());
}

void MainWindowPresenter::followErrorState()
{
    // Acts on changes only. Going from no error to error starts the pulse, and a further queue
    // change while the error stands returns here, so the running pulse is not started over.
    const bool errorState = isErrorState();
    if (errorState == m_wasErrorState)
        return;
    // Stored before the pulse is touched, so a nested call would already compare with the new
    // state.
    m_wasErrorState = errorState;
    if (errorState)
        m_helpPulse->start();
    else
        m_helpPulse->stop();
}

void MainWindowPresenter::openHelp()
{
    // From an error, the help window opens at the part on updating the download engine.
    if (isErrorState())
        m_settings.setHelpOpenedFromError(true);
    // Sent after the setting is written, so a help window opened directly by this signal can
    // already read it. The anchor is left at its empty default.
    Q_EMIT helpWindowRequested();
}

void MainWindowPresenter::openHistory()
{
    Q_EMIT historyWindowRequested();
}

bool MainWindowPresenter::updateLogVisible() const
{
    // A running install or a result still on show counts, but not while the setup sheet is up: an
    // install started from the sheet gives false until the sheet closes.
    return (m_tools->isInstalling() || m_tools->showUpdateResult()) && !m_showSetup;
}

bool MainWindowPresenter::downloadAreaVisible() const
{
    return m_tour->downloadAreaVisible();
}

void MainWindowPresenter::handleMetadataTagging(int count)
{
    m_messages->showTaggingComplete(count);
}

void MainWindowPresenter::handleRetryFailedDownload(const QString &url)
{
    Q_EMIT bringForwardRequested();
    // Unlike handleOpenURL(), this hands the address to the queueing call at once and leaves the
    // field's text to the address entry.
    m_addressEntry->enqueueSingle(url);
}

void MainWindowPresenter::handleOpenURL(const QString &url)
{
    // Only fills the field: nothing is queued without a press of download.
    m_addressEntry->setUrlText(url);
    Q_EMIT bringForwardRequested();
}

void MainWindowPresenter::handleRedownloadBatch(const RedownloadBatchInfo &batch)
{
    Q_EMIT bringForwardRequested();
    // Each entry is queued with its own tag from the batch. Addresses that are blank after
    // trimming are passed over, so a batch of three with one blank appends two items.
    for (const RedownloadBatchInfo::Item &entry : batch.items) {
        const QString url = entry.url.trimmed();
        if (!url.isEmpty())
            m_addressEntry->appendItem(url, entry.tag, std::nullopt, std::nullopt);
    }
    // A count of 0 does not touch the note, so one set by an earlier batch is not cleared here.
    if (batch.skippedCount >= 1)
        m_queueList->setRedownloadSkipNote(QueueDisplay::redownloadSkipNote(batch.skippedCount));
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

void MainWindowPresenter::connectLayout()
{
    // Signals are connected straight to a signal. Qt drops arguments the receiver does not take,
    // which is why showSetupChanged(bool) fits layoutChanged().
    connect(m_tour, &GuidedTour::positionChanged, this, &MainWindowPresenter::layoutChanged);
    connect(m_tools, &ToolInstallFlow::isInstallingChanged, this, &MainWindowPresenter::layoutChanged);
    connect(m_tools, &ToolInstallFlow::showUpdateResultChanged, this, &MainWindowPresenter::layoutChanged);
    connect(this, &MainWindowPresenter::showSetupChanged, this, &MainWindowPresenter::layoutChanged);
}

// This and the three methods below are private here; the tour calls them through the TourWindow
// interface it was given in the constructor.
OriginalSourceDraft MainWindowPresenter::originalSourceDraft() const
{
    return m_sourceDraft->originalSourceDraft();
}

void MainWindowPresenter::setOriginalSourceDraft(const OriginalSourceDraft &draft)
{
    m_sourceDraft->setOriginalSourceDraft(draft);
}

void MainWindowPresenter::setOriginalSourceEditorOpen(bool open)
{
    m_sourceDraft->setShowOriginalSource(open);
}

void MainWindowPresenter::openHistoryWindow()
{
    // A signal apart from historyWindowRequested, so the receiver can tell the tour's request from
    // the user's own in openHistory().
    Q_EMIT demoHistoryWindowRequested();
}
