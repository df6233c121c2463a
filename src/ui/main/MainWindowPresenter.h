#pragma once

#include "core/base/RedownloadBatchInfo.h"
#include "ui/main/QueueBackend.h"
#include "ui/main/rules/GuidedTour.h"

#include <QObject>
#include <QString>

class AddressEntryPresenter;
class BottomMessagesPresenter;
class Defaults;
class DropsPresenter;
class HuePulse;
class LabelFieldPresenter;
class Library;
class PreviewPresenter;
class QualitySentencePresenter;
class QueueListPresenter;
class SourceDetails;
class SourceDraftPresenter;
class ToolInstallFlow;
class UpdateReminder;

// The main window's state and actions, without a widget. Each section has a presenter of its own,
// made and wired here and reached through its accessor: the address field and the download
// action, the quality sentence, the project label, the source draft for the next download, the
// queue list with the preview's pick, the messages under the queue, and the drops with the
// adoption sheets they present. What stays here is the window's own: the setup sheet and the
// damaged-tools alert, the footer's error state and pulse, the tour and the layout it steers,
// and the application-wide notifications that concern the window. It owns the window's
// download queue for its whole life and uses the tool install flow the application hands it,
// which must outlive it. Everything runs on the GUI thread.
class MainWindowPresenter final : public QObject, private TourWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindowPresenter)

public:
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

    // ---- Sections ----
    AddressEntryPresenter *addressEntry() const { return m_addressEntry; }
    QualitySentencePresenter *sentence() const { return m_sentence; }
    LabelFieldPresenter *label() const { return m_label; }
    SourceDraftPresenter *sourceDraft() const { return m_sourceDraft; }
    QueueListPresenter *queueList() const { return m_queueList; }
    BottomMessagesPresenter *messages() const { return m_messages; }
    PreviewPresenter *preview() const { return m_preview; }
    SourceDetails *sourceDetails() const { return m_sourceDetails; }
    UpdateReminder *updateReminder() const { return m_updateReminder; }
    GuidedTour *tour() const { return m_tour; }
    DropsPresenter *drops() const { return m_drops; }

    // ---- Lifecycle ----
    // Each appearance of the window: the setup check and the reload of the logged labels.
    void appear();
    bool showSetup() const { return m_showSetup; }
    void setShowSetup(bool shown);
    // The window is closing: a tour stop in progress here is wound back.
    void windowClosed();

    // ---- Damaged tools alert ----
    bool integrityFailed() const;
    // Either button closes the alert; "reinstall now" runs the install again.
    void closeIntegrityAlert(bool reinstall);

    // ---- Footer and the buttons that open other windows ----
    // The newest download failed.
    bool isErrorState() const;
    // The footer's "help/faq" (and the preview's failure panel) pulse while the newest download
    // has just failed.
    HuePulse *helpPulse() const { return m_helpPulse; }
    void openHelp();
    void openHistory();

    // ---- Layout ----
    // The tool manager's progress lines show while it works and for a while after, unless the
    // setup sheet shows them itself.
    bool updateLogVisible() const;
    // The address field and sentence step aside on the later pages of the tour's adoption stop.
    bool downloadAreaVisible() const;

    // ---- Application-wide notifications (connected to the app bus) ----
    void handleMetadataTagging(int count);
    void handleRetryFailedDownload(const QString &url);
    void handleOpenURL(const QString &url);
    void handleRedownloadBatch(const RedownloadBatchInfo &batch);
    void handleDebugInjectError(const QString &label, const QString &raw);
    void handleDebugClearError(const QString &label);
    void handleDebugClearAll();

Q_SIGNALS:
    void showSetupChanged(bool shown);
    void integrityFailedChanged(bool failed);
    void layoutChanged();

    // Requests to the window around the presenter.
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
    // TourWindow: the tour fills and opens the source draft of the next download.
    OriginalSourceDraft originalSourceDraft() const override;
    void setOriginalSourceDraft(const OriginalSourceDraft &draft) override;
    void setOriginalSourceEditorOpen(bool open) override;
    void openHistoryWindow() override;

    void connectLayout();
    void followErrorState();

    ToolInstallFlow *m_tools;
    QueueBackend *m_queue;
    Library &m_library;
    Defaults &m_settings;

    LabelFieldPresenter *m_label;
    QualitySentencePresenter *m_sentence;
    SourceDraftPresenter *m_sourceDraft;
    BottomMessagesPresenter *m_messages;
    AddressEntryPresenter *m_addressEntry;
    PreviewPresenter *m_preview;
    QueueListPresenter *m_queueList = nullptr;
    SourceDetails *m_sourceDetails;
    HuePulse *m_helpPulse;
    UpdateReminder *m_updateReminder;
    GuidedTour *m_tour;
    DropsPresenter *m_drops = nullptr;

    bool m_showSetup = false;
    bool m_wasErrorState = false;
};
