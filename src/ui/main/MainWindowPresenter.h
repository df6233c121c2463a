#pragma once

#include "core/base/RedownloadBatchInfo.h"
#include "core/records/HistoryEntry.h"
#include "core/records/OriginalSourceDraft.h"
#include "core/support/DropDecision.h"
#include "ui/adoption/ExternalFileItem.h"
#include "ui/main/LabelFieldPresenter.h"
#include "ui/main/QualitySelection.h"
#include "ui/main/QueueBackend.h"
#include "ui/main/rules/GuidedTour.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class ToolInstallFlow;
class DropHandler;
class QAbstractItemModel;
class HuePulse;
class PreviewPresenter;
class SourceDetails;
class UpdateReminder;

// The main window's state and actions, without a widget: the address field and the download
// action, the quality sentence, the project label, the queue list's actions, the messages under
// the queue, the sheets and the alert, and the application-wide notifications that concern the
// window. It owns the window's download queue for its whole life and uses the tool install flow
// the application hands it, which must outlive it. Everything runs on the GUI thread.
class Defaults;
class Library;

class MainWindowPresenter final : public QObject, private TourWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindowPresenter)

public:
    // How long the short-lived messages stay; tests shorten them.
    struct Timings
    {
        int alreadyInQueueMs = 2000;
        int taggingMessageMs = 8000;
    };

    // Takes ownership of the queue; the install flow and the library are the application's and
    // outlive the presenter.
    MainWindowPresenter(QueueBackend *queue, ToolInstallFlow *tools, Library &library, Defaults &settings,
                        QObject *parent = nullptr);
    ~MainWindowPresenter() override;

    ToolInstallFlow *tools() const { return m_tools; }
    QueueBackend *queue() const { return m_queue; }
    // The application's library, handed on to the sheets this window presents.
    Library &library() const { return m_library; }
    // The user's settings, which the tour, the reminder and the window's editors read.
    Defaults &settings() const { return m_settings; }
    LabelFieldPresenter *label() const { return m_label; }
    void setTimings(const Timings &timings) { m_timings = timings; }

    // ---- Lifecycle ----
    // Each appearance of the window: the setup check and the reload of the logged labels.
    void appear();
    bool showSetup() const { return m_showSetup; }
    void setShowSetup(bool shown);
    bool isInstalling() const;

    // ---- Address field and download button ----
    QString urlText() const { return m_urlText; }
    // Any writer of the field: typing, pasting, the URL hand-over, drops. The text is kept
    // normalised and a shown duplicate banner closes.
    void setUrlText(const QString &text);
    // The field holds a direct image address (the sentence then gives way to a note).
    bool isImageAddress() const;
    bool canDownload() const;
    bool isCheckingPlaylist() const { return m_isCheckingPlaylist; }
    // The download button's action.
    void download();
    // Queues one address as it is given (or starts its direct image download), then empties the
    // field, gives it the focus back and blanks the original-source draft.
    void enqueueSingle(const QString &url);

    // ---- Quality sentence ----
    const QualitySelection &quality() const { return m_quality; }
    void chooseQuality(const QString &menuEntry);
    bool showDownloadInfo() const { return m_showDownloadInfo; }
    void setShowDownloadInfo(bool shown);

    // ---- Original source for the next download ----
    bool showOriginalSource() const { return m_showOriginalSource; }
    void toggleOriginalSource();
    OriginalSourceDraft originalSourceDraft() const override { return m_originalSourceDraft; }
    void setOriginalSourceDraft(const OriginalSourceDraft &draft) override;

    // ---- Messages under the queue ----
    QString duplicateMessage() const { return m_duplicateMessage; }
    std::optional<HistoryEntry> duplicateEntry() const { return m_duplicateEntry; }
    std::optional<QString> duplicateFilePath() const { return m_duplicateFilePath; }
    QString duplicateBannerText() const;
    // The banner's buttons: show the file in its folder, download again, cancel.
    void revealDuplicate();
    void downloadAgain();
    void dismissDuplicate();
    QString taggingMessage() const { return m_taggingMessage; }

    // ---- Queue list ----
    QList<QueueItem> items() const;
    QList<QueueItem> sortedItems() const;
    // The rows the queue list draws: the queue's list model in display order, one model row per
    // item, each change announced for its own row. Made on first use, owned here.
    QAbstractItemModel *queueRows();
    bool isErrorState() const;
    std::optional<QString> redownloadSkipNote() const { return m_redownloadSkipNote; }
    QUuid selectedItemId() const { return m_selectedItemId; }
    // A click on a row: only a finished row is picked.
    void selectQueueItem(const QueueItem &item);
    void removeItem(const QUuid &id);
    void retryItem(const QUuid &id);
    // The cancel control of a running row stops the queue's download only when that row is it:
    // a direct image download runs beside the queue and offers no cancel.
    bool canCancel(const QUuid &id) const;
    void cancelItem(const QUuid &id);
    void clearFinished();
    // A failed row's "more": the help window opens at the row's help entry.
    void openHelpAt(const QString &faqAnchor);

    // ---- Playlist dialog ----
    bool showPlaylistDialog() const { return m_showPlaylistDialog; }
    QList<PlaylistItem> playlistItems() const { return m_playlistItems; }
    std::optional<QString> playlistSingleURL() const { return m_playlistSingleURL; }
    void confirmPlaylist(const QList<PlaylistItem> &entries, const QString &label);
    void playlistSingleOnly(const QString &label);
    void cancelPlaylist();

    // ---- Adoption sheets ----
    std::optional<ExternalFileItem> externalFileItem() const { return m_externalFileItem; }
    void setExternalFileItem(const std::optional<ExternalFileItem> &item);
    std::optional<QStringList> batchAdoptFiles() const { return m_batchAdoptFiles; }
    void setBatchAdoptFiles(const std::optional<QStringList> &files);

    // ---- Damaged tools alert ----
    bool integrityFailed() const;
    // Either button closes the alert; "reinstall now" runs the install again.
    void closeIntegrityAlert(bool reinstall);

    // ---- Buttons that open other windows ----
    void openHelp();
    void openHistory();

    // ---- Preview ----
    PreviewPresenter *preview() const { return m_preview; }
    SourceDetails *sourceDetails() const { return m_sourceDetails; }
    // The picked finished row's file, else the queue's newest; its name and video id.
    std::optional<QString> previewFilePath() const;
    QString previewFilename() const;
    QString previewVideoId() const;
    // The footer's "help/faq" (and the preview's failure panel) pulse while the newest download
    // has just failed.
    HuePulse *helpPulse() const { return m_helpPulse; }

    // ---- Banners, guided tour and drops ----
    UpdateReminder *updateReminder() const { return m_updateReminder; }
    GuidedTour *tour() const { return m_tour; }
    DropHandler *drops() const { return m_drops; }
    // The tool manager's progress lines show while it works and for a while after, unless the
    // setup sheet shows them itself.
    bool updateLogVisible() const;
    // The address field and sentence step aside on the later pages of the tour's adoption stop.
    bool downloadAreaVisible() const;
    // The adoption drop zone invites files while the queue is empty and nothing is previewed.
    bool showAdoptDropZone() const;
    // A file chosen in the drop zone's picker.
    void adoptPickedFile(const QString &path);
    // The window is closing: a tour stop in progress here is wound back.
    void windowClosed();

    // ---- Application-wide notifications (connected to the app bus) ----
    void handleMetadataTagging(int count);
    void handleRetryFailedDownload(const QString &url);
    void handleOpenURL(const QString &url);
    void handleRedownloadBatch(const RedownloadBatchInfo &batch);
    void handleDebugInjectError(const QString &label, const QString &raw);
    void handleDebugClearError(const QString &label);
    void handleDebugClearAll();

Q_SIGNALS:
    void urlTextChanged(const QString &text);
    void qualityChanged();
    void showDownloadInfoChanged(bool shown);
    void originalSourceChanged();
    void bottomMessagesChanged();
    void queueChanged();
    void selectionChanged();
    void playlistChanged();
    // Whether the download button, the field and the pills can be used.
    void controlsChanged();
    void showSetupChanged(bool shown);
    void integrityFailedChanged(bool failed);
    void adoptionChanged();
    void layoutChanged();
    void previewChanged();

    // Requests to the window around the presenter.
    void focusAddressFieldRequested(bool focused);
    void bringForwardRequested();
    void revealFileRequested(const QString &path);
    // With an anchor, the help window is rebuilt at that entry.
    void helpWindowRequested(const QString &anchor = QString());
    void historyWindowRequested();
    // The guided tour's history stops: the history tab in demo mode.
    void demoHistoryWindowRequested();
    // A dropped timeline, for the source report.
    void reportRequested(const QString &timelinePath);

private:
    // TourWindow; the draft's own accessors serve it as they are.
    void setOriginalSourceEditorOpen(bool open) override;
    void openHistoryWindow() override;
    void connectTourAndDrops();
    void takeDrop(const DropDecision::Decision &decision);

    // The preview, its source details and the help pulse.
    void connectPreview();
    void handleNewFile();
    void followErrorState();

    // The download action, enqueueing, the duplicate banner and playlist answers.
    // The press of download once the library's entries are read: at once, or when the first
    // read of the log ends.
    void decideDownload(const QString &address);
    void probePlaylist(const QString &address);
    void appendItem(const QString &url, const QString &tag, const std::optional<AudioFormat> &audioFormat,
                    const std::optional<OriginalSourceDraft> &originalSource,
                    const QString &listedTitle = {});
    std::optional<OriginalSourceDraft> populatedDraft() const;
    void queuePlaylistEntries(const QList<PlaylistItem> &entries, const QString &label);
    // Once something is queued: the field empties, the labels reload and the source draft closes.
    void resetEntryForm();
    void setDuplicateEntry(const std::optional<HistoryEntry> &entry, const std::optional<QString> &path);
    void showAlreadyInQueue();

    // MainWindowPresenter.cpp
    void setCheckingPlaylist(bool checking);
    void setShowOriginalSource(bool shown);
    void onQueueChanged();

    ToolInstallFlow *m_tools;
    QueueBackend *m_queue;
    Library &m_library;
    Defaults &m_settings;
    bool m_downloadPending = false;
    LabelFieldPresenter *m_label;
    Timings m_timings;

    QString m_urlText;
    QualitySelection m_quality;
    bool m_showSetup = false;
    bool m_showDownloadInfo = false;
    QString m_taggingMessage;
    QString m_duplicateMessage;
    std::optional<HistoryEntry> m_duplicateEntry;
    std::optional<QString> m_duplicateFilePath;
    bool m_showPlaylistDialog = false;
    QList<PlaylistItem> m_playlistItems;
    bool m_isCheckingPlaylist = false;
    std::optional<QString> m_playlistSingleURL;
    bool m_showOriginalSource = false;
    std::optional<ExternalFileItem> m_externalFileItem;
    std::optional<QStringList> m_batchAdoptFiles;
    OriginalSourceDraft m_originalSourceDraft;
    QUuid m_selectedItemId;
    QAbstractItemModel *m_queueRows = nullptr;
    std::optional<QString> m_redownloadSkipNote;
    bool m_wasEmpty = true;
    bool m_wasErrorState = false;

    PreviewPresenter *m_preview;
    SourceDetails *m_sourceDetails;
    HuePulse *m_helpPulse;
    UpdateReminder *m_updateReminder;
    GuidedTour *m_tour;
    DropHandler *m_drops;
};
