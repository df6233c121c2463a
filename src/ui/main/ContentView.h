#pragma once

#include <QPointer>
#include <QWidget>

class ActionButtons;
class AdoptDropZone;
class BannerStack;
class AddressField;
class BottomMessages;
class LabelField;
class MainWindowPresenter;
class PlaylistDialog;
class PreviewSection;
class QMessageBox;
class QualitySentence;
class QueueListView;
class SetupSheet;
class SkipHint;
class ToolInstallFlow;
class QVBoxLayout;
class UpdateLogSection;
class WelcomeCard;
class WindowNavigator;

// The main window's content: one fixed 480 x 640 column of sections over the window's presenter,
// and the sheets and the alert the presenter asks for. It holds no state of its own beyond the
// widgets that show the presenter's.
class ContentView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentView)

public:
    // Takes ownership of the presenter; opens the other windows it asks for through `navigator`.
    ContentView(MainWindowPresenter *presenter, WindowNavigator &navigator, QWidget *parent = nullptr);
    // The application's main window content, over the download queue and the tool install flow.
    ~ContentView() override;

    MainWindowPresenter *presenter() const { return m_presenter; }
    AddressField *addressField() const { return m_address; }
    QualitySentence *qualitySentence() const { return m_sentence; }
    LabelField *labelField() const { return m_label; }
    // The queue and the preview are built when they first have something to show (an empty
    // queue and no preview at start-up, most of the time); asked for sooner, they are built then.
    QueueListView *queueList();
    ActionButtons *actionButtons() const { return m_buttons; }
    BannerStack *banners() const { return m_banners; }
    UpdateLogSection *updateLog() const { return m_updateLog; }
    PreviewSection *previewSection();
    AdoptDropZone *dropZone() const { return m_dropZone; }
    WelcomeCard *welcomeCard() const { return m_welcome; }
    SkipHint *skipHint() const { return m_skipHint; }
    SetupSheet *setupSheet() const;
    PlaylistDialog *playlistDialog() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void presentSetup(bool shown);
    void presentIntegrityAlert(bool failed);
    void presentAdoption();
    void presentPlaylist();
    void refreshQueue();
    void refreshPreview();
    void bringWindowForward();
    void refreshLayout();

    MainWindowPresenter *m_presenter;
    WindowNavigator *m_navigator;
    QVBoxLayout *m_column;
    QWidget *m_downloadArea;
    AddressField *m_address;
    QualitySentence *m_sentence;
    LabelField *m_label;
    QueueListView *m_queue = nullptr;
    ActionButtons *m_buttons;
    BottomMessages *m_messages;
    BannerStack *m_banners;
    UpdateLogSection *m_updateLog;
    PreviewSection *m_preview = nullptr;
    AdoptDropZone *m_dropZone;
    QWidget *m_dropSpace;
    QWidget *m_plainSpace;
    WelcomeCard *m_welcome;
    SkipHint *m_skipHint;
    QPointer<PlaylistDialog> m_playlist;
    QPointer<SetupSheet> m_setup;
    QPointer<QMessageBox> m_integrityAlert;
    QPointer<QWidget> m_adoptionSheet;
    bool m_keyMonitorInstalled = false;
};
