#pragma once

#include "core/download/PlaylistItem.h"
#include "core/records/OriginalSourceDraft.h"
#include "ui/main/QueueBackend.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class BottomMessagesPresenter;
class LabelFieldPresenter;
class Library;
class QualitySentencePresenter;
class SourceDraftPresenter;
class ToolInstallFlow;

// The address field and the download action: what a press of download does with the address
// (the queue and log checks, the playlist probe and its dialog's answers) and how a queued item
// is made from the sentence, the label and the source draft. The sections it reads and the
// services it uses are the window's and outlive it.
class AddressEntryPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddressEntryPresenter)

public:
    struct Sections
    {
        LabelFieldPresenter *label;
        QualitySentencePresenter *sentence;
        SourceDraftPresenter *sourceDraft;
        BottomMessagesPresenter *messages;
    };

    AddressEntryPresenter(QueueBackend *queue, ToolInstallFlow *tools, Library &library, const Sections &sections,
                          QObject *parent = nullptr);

    QString urlText() const { return m_urlText; }
    // Any writer of the field: typing, pasting, the URL hand-over, drops. The text is kept
    // normalised and a shown duplicate banner closes.
    void setUrlText(const QString &text);
    // The field holds a direct image address (the sentence then gives way to a note).
    bool isImageAddress() const;
    // The field, the sentence and the label wait while the tools are being installed.
    bool isInstalling() const;
    bool canDownload() const;
    bool isCheckingPlaylist() const { return m_isCheckingPlaylist; }
    // The download button's action.
    void download();
    // Queues one address as it is given (or starts its direct image download), then empties the
    // field, gives it the focus back and blanks the original-source draft.
    void enqueueSingle(const QString &url);
    // One queue item in the chosen quality, as the queue expects it before its start.
    void appendItem(const QString &url, const QString &tag, const std::optional<AudioFormat> &audioFormat,
                    const std::optional<OriginalSourceDraft> &originalSource, const QString &listedTitle = {});

    // ---- Playlist dialog ----
    bool showPlaylistDialog() const { return m_showPlaylistDialog; }
    QList<PlaylistItem> playlistItems() const { return m_playlistItems; }
    std::optional<QString> playlistSingleURL() const { return m_playlistSingleURL; }
    void confirmPlaylist(const QList<PlaylistItem> &entries, const QString &label);
    void playlistSingleOnly(const QString &label);
    void cancelPlaylist();

Q_SIGNALS:
    void urlTextChanged(const QString &text);
    // Whether the download button, the field and the pills can be used.
    void controlsChanged();
    void playlistChanged();
    void focusAddressFieldRequested(bool focused);

private:
    // The press of download once the library's entries are read: at once, or when the first
    // read of the log ends.
    void decideDownload(const QString &address);
    void probePlaylist(const QString &address);
    void setCheckingPlaylist(bool checking);
    void queuePlaylistEntries(const QList<PlaylistItem> &entries, const QString &label);
    // Once something is queued: the field empties, the labels reload and the source draft closes.
    void resetEntryForm();

    QueueBackend *m_queue;
    ToolInstallFlow *m_tools;
    Library &m_library;
    Sections m_sections;
    QString m_urlText;
    bool m_downloadPending = false;
    bool m_isCheckingPlaylist = false;
    bool m_showPlaylistDialog = false;
    QList<PlaylistItem> m_playlistItems;
    std::optional<QString> m_playlistSingleURL;
};
