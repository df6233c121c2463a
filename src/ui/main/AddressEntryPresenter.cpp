/*
 * Takes an address from the field's text to queue items. A press of download settles the label,
 * waits if the library's log is still being read, then acts on one of four decisions: two of them
 * only show a message, one starts a direct image download and one probes for a playlist. The probe
 * answers later, either by queueing a single item or by raising the dialog flag, and the dialog's
 * answer comes back through the playlist methods. Quality and source draft are read when items are
 * built, so the form may be reset only after that.
 */
#include "ui/main/AddressEntryPresenter.h"

#include "core/history/HistoryFileLookup.h"
#include "core/records/Library.h"
#include "core/tools/ToolInstallFlow.h"
#include "core/tools/ToolLocator.h"
#include "ui/main/AddressText.h"
#include "ui/main/BottomMessagesPresenter.h"
#include "ui/main/DownloadDecision.h"
#include "ui/main/LabelFieldPresenter.h"
#include "ui/main/QualitySentencePresenter.h"
#include "ui/main/SourceDraftPresenter.h"

#include <QTimer>

AddressEntryPresenter::AddressEntryPresenter(QueueBackend *queue, ToolInstallFlow *tools, Library &library,
                                             const Sections &sections, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_tools(tools)
    , m_library(library)
    , m_sections(sections)
{
    // Installs and label edits change the result of canDownload, so they are passed on as
    // controlsChanged; text and probe changes emit it where they happen.
    connect(m_tools, &ToolInstallFlow::isInstallingChanged, this, &AddressEntryPresenter::controlsChanged);
    connect(m_sections.label, &LabelFieldPresenter::changed, this, &AddressEntryPresenter::controlsChanged);
    connect(m_sections.messages, &BottomMessagesPresenter::downloadAgainRequested, this, [this] {
        // No queue check, no log check and no playlist probe: the user has seen the banner.
        enqueueSingle(m_urlText.trimmed());
    });
}

void AddressEntryPresenter::setUrlText(const QString &text)
{
    const QString kept = AddressText::normalizeField(text);
    // Runs before the comparison, so setting the same text again still closes a shown banner.
    m_sections.messages->closeDuplicate();
    // No signal for unchanged text: with "abc" kept, a new "abc " normalises to "abc" and ends
    // here, which is why AddressField reads the text back itself after an edit.
    if (kept == m_urlText)
        return;
    m_urlText = kept;
    Q_EMIT urlTextChanged(kept);
    Q_EMIT controlsChanged();
}

bool AddressEntryPresenter::isImageAddress() const
{
    return m_queue->isImageURL(m_urlText.trimmed());
}

bool AddressEntryPresenter::isInstalling() const
{
    return m_tools->isInstalling();
}

bool AddressEntryPresenter::canDownload() const
{
    // download() does not repeat these tests, so a caller asks here first, as AddressField does
    // for Return. The last one refuses a press while a playlist probe is running.
    return !m_urlText.trimmed().isEmpty() && !m_tools->isInstalling() && m_tools->locator().binariesInstalled()
        && m_sections.label->isValid() && !m_isCheckingPlaylist;
}

void AddressEntryPresenter::download()
{
    // A pending suggestion becomes the label before anything is queued.
    m_sections.label->accept();
    const QString address = m_urlText.trimmed();
    if (m_library.entriesReady())
        return decideDownload(address);
    // The log is still being read (a large library just after start-up): the press is answered
    // when the read ends, never by reading the log here. A second press meanwhile is the same.
    if (m_downloadPending)
        return;
    m_downloadPending = true;
    // The address is captured at the press, so edits made during the read do not change which
    // address is decided on.
    m_library.whenEntriesReady().then(this, [this, address] {
        m_downloadPending = false;
        decideDownload(address);
    });
}

void AddressEntryPresenter::decideDownload(const QString &address)
{
    // The leading :: selects the free function, which the member of the same name would otherwise
    // hide. The log and image lookups are handed over as functions, the queue as its current
    // items.
    const DownloadDecision decision = ::decideDownload(
        address, m_queue->items(), [this](const QString &url) { return m_library.entryForURL(url); },
        [this](const QString &url) { return m_queue->isImageURL(url); });
    switch (decision.kind) {
    case DownloadDecision::Kind::AlreadyInQueue:
        m_sections.messages->showAlreadyInQueue();
        return;
    case DownloadDecision::Kind::AlreadyLogged:
        // An AlreadyLogged decision must carry its entry, because it is dereferenced here. The
        // file search may come back without a path; the banner is shown all the same, with other
        // wording and no folder button.
        m_sections.messages->showDuplicate(
            decision.loggedEntry,
            HistoryFileLookup::findFile(*decision.loggedEntry, m_library.folder(), m_library.loggedFileNames()));
        return;
    case DownloadDecision::Kind::DirectImage:
        enqueueSingle(address);
        return;
    case DownloadDecision::Kind::ProbePlaylist:
        probePlaylist(address);
        return;
    }
}

void AddressEntryPresenter::probePlaylist(const QString &address)
{
    setCheckingPlaylist(true);
    m_queue->checkPlaylist(address).then(this, [this, address](const std::optional<QList<PlaylistItem>> &entries) {
        // No value means there is no playlist to ask about, so the address is queued alone. A
        // value opens the dialog through playlistChanged.
        if (!entries) {
            enqueueSingle(address);
        } else {
            m_playlistItems = *entries;
            m_playlistSingleURL = singleEntryURL(address, *entries);
            m_showPlaylistDialog = true;
            Q_EMIT playlistChanged();
        }
        // Lowered only after the outcome is handled, so canDownload stays false until the item is
        // queued or the dialog is up. This emits playlistChanged a second time, which the view
        // must tolerate.
        setCheckingPlaylist(false);
    });
}

void AddressEntryPresenter::setCheckingPlaylist(bool checking)
{
    if (m_isCheckingPlaylist == checking)
        return;
    m_isCheckingPlaylist = checking;
    Q_EMIT playlistChanged();
    Q_EMIT controlsChanged();
}

void AddressEntryPresenter::enqueueSingle(const QString &url)
{
    // Tested again here because "download again" and a probe without a list also arrive at this
    // point. The image path takes only the address and the label, not quality or source draft.
    if (m_queue->isImageURL(url)) {
        m_queue->downloadImage(url, m_sections.label->text());
    } else {
        const QString trimmed = url.trimmed();
        if (!trimmed.isEmpty())
            appendItem(trimmed, m_sections.label->text(), m_sections.sentence->quality().itemAudioFormat(),
                       m_sections.sourceDraft->populatedDraft());
    }
    Q_EMIT focusAddressFieldRequested(false);
    resetEntryForm();
    // The empty field takes the keyboard again once this turn of the event loop is over.
    QTimer::singleShot(0, this, [this] { Q_EMIT focusAddressFieldRequested(true); });
}

void AddressEntryPresenter::appendItem(const QString &url, const QString &tag,
                                       const std::optional<AudioFormat> &audioFormat,
                                       const std::optional<OriginalSourceDraft> &originalSource,
                                       const QString &listedTitle)
{
    QueueItem item;
    item.url = url;
    item.listedTitle = listedTitle;
    item.quality = m_sections.sentence->quality().selectedQuality;
    item.tag = tag;
    item.audioFormat = audioFormat;
    item.originalSource = originalSource;
    item.state = DownloadState::idle();
    item.statusMessage = QStringLiteral("Queued");
    m_queue->enqueue(item);
}

void AddressEntryPresenter::confirmPlaylist(const QList<PlaylistItem> &entries, const QString &label)
{
    // Lowering the flag and signalling is what makes the view dismiss the dialog; the dialog does
    // not close itself on an answer.
    m_showPlaylistDialog = false;
    Q_EMIT playlistChanged();
    queuePlaylistEntries(entries, label);
    resetEntryForm();
}

void AddressEntryPresenter::playlistSingleOnly(const QString &label)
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

void AddressEntryPresenter::cancelPlaylist()
{
    m_showPlaylistDialog = false;
    Q_EMIT playlistChanged();
}

void AddressEntryPresenter::queuePlaylistEntries(const QList<PlaylistItem> &entries, const QString &label)
{
    // Fixed once for all entries.
    const std::optional<AudioFormat> audioFormat = m_sections.sentence->quality().itemAudioFormat();
    // Read before the loop and before resetEntryForm, which blanks the draft.
    const std::optional<OriginalSourceDraft> originalSource = m_sections.sourceDraft->populatedDraft();
    for (const PlaylistItem &entry : entries) {
        const QString url = entry.url.trimmed();
        if (!url.isEmpty())
            appendItem(url, label, audioFormat, originalSource, entry.title);
    }
}

void AddressEntryPresenter::resetEntryForm()
{
    // Goes through setUrlText so that the field is told and a shown duplicate banner closes as
    // well.
    setUrlText({});
    m_sections.label->reloadTags();
    m_sections.sourceDraft->reset();
}
