/*
 * Takes an address from the press of download to the queue. download() waits for the library if it
 * must, and decideDownload() then picks one of four ways: a short message, the duplicate banner,
 * direct queueing or a playlist probe. The probe ends in a single item or in the playlist dialog,
 * whose answers come back through confirmPlaylist(), playlistSingleOnly() or cancelPlaylist().
 * Videos from all these ways are built in appendItem(), and the entry form is reset only after its
 * values have been read.
 */
#include "MainWindowModel.h"

#include "DownloadDecision.h"
#include "history/HistoryFileLookup.h"
#include "records/Library.h"
#include "tools/BinaryManager.h"

#include <QPointer>
#include <QTimer>

void MainWindowModel::download()
{
    // A pending suggestion becomes the label before anything is queued.
    m_label->accept();
    // Copied at the press, so editing the field while the library is being read does not change
    // which address is decided on. The label, quality and source draft are read later, when the
    // item is queued.
    const QString address = m_urlText.trimmed();
    if (m_library.entriesReady())
        return decideDownload(address);
    // The log is still being read (a large library just after start-up): the press is answered
    // when the read ends, never by reading the log here. A second press meanwhile is the same.
    if (m_downloadPending)
        return;
    m_downloadPending = true;
    m_library.whenEntriesReady().then(this, [this, address] {
        // Cleared before the decision, so that a later press is not swallowed.
        m_downloadPending = false;
        decideDownload(address);
    });
}

void MainWindowModel::decideDownload(const QString &address)
{
    // The leading colons select the free function; without them the name would find this member,
    // which takes only the address.
    const DownloadDecision decision = ::decideDownload(
        address, m_queue->items(), [this](const QString &url) { return m_library.entryForURL(url); },
        [this](const QString &url) { return m_queue->isImageURL(url); });
    switch (decision.kind) {
    case DownloadDecision::Kind::AlreadyInQueue:
        showAlreadyInQueue();
        return;
    case DownloadDecision::Kind::AlreadyLogged:
        // The entry is dereferenced, so a decision of this kind must carry one. The file may not
        // be found: the path is then empty, the banner's text is told so, and revealDuplicate()
        // does nothing.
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

void MainWindowModel::showAlreadyInQueue()
{
    m_duplicateMessage = QStringLiteral("already in queue");
    Q_EMIT bottomMessagesChanged();
    // Each press schedules its own clear, which may end a later press's message early.
    QTimer::singleShot(m_timings.alreadyInQueueMs, this, [this] {
        m_duplicateMessage.clear();
        Q_EMIT bottomMessagesChanged();
    });
}

void MainWindowModel::probePlaylist(const QString &address)
{
    // Makes canDownload() false until the answer arrives.
    setCheckingPlaylist(true);
    m_queue->checkPlaylist(address).then(this, [this, address](const std::optional<QList<PlaylistItem>> &entries) {
        // No list means an ordinary single address. With a list, nothing is queued until the
        // dialog is answered.
        if (!entries) {
            enqueueSingle(address);
        } else {
            m_playlistItems = *entries;
            m_playlistSingleURL = singleEntryURL(address, *entries);
            m_showPlaylistDialog = true;
            Q_EMIT playlistChanged();
        }
        // Comes last on purpose: a single address has already been cleared from the field by now,
        // so the download button does not become available for a moment with an address that was
        // just queued.
        setCheckingPlaylist(false);
    });
}

void MainWindowModel::enqueueSingle(const QString &url)
{
    if (m_queue->isImageURL(url)) {
        // An image takes only its address and the label; quality, audio format and source draft do
        // not apply.
        m_queue->downloadImage(url, m_label->text());
    } else {
        const QString trimmed = url.trimmed();
        if (!trimmed.isEmpty())
            appendItem(trimmed, m_label->text(), m_quality.itemAudioFormat(), populatedDraft());
    }
    Q_EMIT focusAddressFieldRequested(false);
    // Has to follow the queueing, as it empties the source draft that populatedDraft() reads.
    resetEntryForm();
    // The empty field takes the keyboard again once this turn of the event loop is over.
    QTimer::singleShot(0, this, [this] { Q_EMIT focusAddressFieldRequested(true); });
}

void MainWindowModel::appendItem(const QString &url, const QString &tag, const std::optional<AudioFormat> &audioFormat,
                                 const std::optional<OriginalSourceDraft> &originalSource,
                                 const QString &listedTitle)
{
    QueueItem item;
    item.url = url;
    item.listedTitle = listedTitle;
    // Read from the current selection for every caller, while the audio format is the caller's to
    // pass or leave out. The item holds its own values, so later changes to the form do not reach
    // it.
    item.quality = m_quality.selectedQuality;
    item.tag = tag;
    item.audioFormat = audioFormat;
    item.originalSource = originalSource;
    item.state = DownloadState::idle();
    item.statusMessage = QStringLiteral("Queued");
    m_queue->enqueue(item);
}

std::optional<OriginalSourceDraft> MainWindowModel::populatedDraft() const
{
    if (m_originalSourceDraft.isPopulated())
        return m_originalSourceDraft;
    return std::nullopt;
}

void MainWindowModel::setDuplicateEntry(const std::optional<HistoryEntry> &entry, const std::optional<QString> &path)
{
    m_duplicateEntry = entry;
    m_duplicateFilePath = path;
    Q_EMIT bottomMessagesChanged();
}

QString MainWindowModel::duplicateBannerText() const
{
    if (!m_duplicateEntry)
        return {};
    return ::duplicateBannerText(*m_duplicateEntry, m_duplicateFilePath.has_value());
}

void MainWindowModel::revealDuplicate()
{
    if (!m_duplicateFilePath)
        return;
    Q_EMIT revealFileRequested(*m_duplicateFilePath);
    dismissDuplicate();
}

void MainWindowModel::downloadAgain()
{
    const QString address = m_urlText.trimmed();
    dismissDuplicate();
    // No queue check, no log check and no playlist probe: the user has seen the banner.
    enqueueSingle(address);
}

void MainWindowModel::dismissDuplicate()
{
    m_duplicateEntry.reset();
    Q_EMIT bottomMessagesChanged();
}

void MainWindowModel::confirmPlaylist(const QList<PlaylistItem> &entries, const QString &label)
{
    m_showPlaylistDialog = false;
    Q_EMIT playlistChanged();
    // The label comes from the dialog, not from the label field. Queueing precedes the reset
    // because it still needs the source draft.
    queuePlaylistEntries(entries, label);
    resetEntryForm();
}

void MainWindowModel::playlistSingleOnly(const QString &label)
{
    m_showPlaylistDialog = false;
    Q_EMIT playlistChanged();
    // With no single address the dialog just closes, and the form keeps its contents, as it does
    // after a cancel.
    if (!m_playlistSingleURL)
        return;
    // Only the address is filled in, so the item gets no title from the list.
    PlaylistItem single;
    single.url = *m_playlistSingleURL;
    queuePlaylistEntries({single}, label);
    resetEntryForm();
}

void MainWindowModel::cancelPlaylist()
{
    m_showPlaylistDialog = false;
    Q_EMIT playlistChanged();
}

void MainWindowModel::queuePlaylistEntries(const QList<PlaylistItem> &entries, const QString &label)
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

void MainWindowModel::resetEntryForm()
{
    // This also closes a duplicate banner. The label's text and the quality are not set here, so
    // they carry over to the next address.
    setUrlText({});
    m_label->reloadTags();
    setOriginalSourceDraft(OriginalSourceDraft());
    setShowOriginalSource(false);
}
