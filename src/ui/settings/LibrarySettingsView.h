#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class BusySpinner;
class LibraryPanePresenter;
class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;
class UntrackedClipsSheet;

// The settings window's Library tab: the download folder with "reset" and "change", the recent
// libraries, the stats and rebuild rows, the file location mode and the untracked-clips scan. It
// only shows its presenter and passes the clicks on; the folder dialogs and the result sheet are the
// widget's. GUI thread; a page of the settings window, owning its presenter.
class LibrarySettingsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibrarySettingsView)

public:
    // Takes the presenter over. showStats and adoptFiles may be empty (then their buttons do nothing).
    LibrarySettingsView(LibraryPanePresenter *presenter, std::function<void()> showStats,
                        std::function<void(const QStringList &, QWidget *)> adoptFiles, QWidget *parent = nullptr);

    LibraryPanePresenter *presenter() const { return m_presenter; }
    // The next join or move question is answered at once with the button of this text, without
    // showing it.
    static void setNextQuestionAnswerForTesting(std::optional<QString> buttonText);
    // The result sheet while it is open.
    UntrackedClipsSheet *untrackedSheet() const;

    // Runs the folder dialog of "change" and hands its answer to the presenter.
    void pickFolder();
    // Runs the folder dialog of "scan folder..." and starts the scan with its answer.
    void scanForUntracked();

private:
    void refresh();
    void refreshRecent();
    void refreshSheet();
    void refreshQuestion();

    LibraryPanePresenter *m_presenter;
    std::function<void()> m_showStats;
    std::function<void(const QStringList &, QWidget *)> m_adoptFiles;

    QLabel *m_path = nullptr;
    QLabel *m_moveStatus = nullptr;
    QPushButton *m_reset = nullptr;
    QWidget *m_recentSection = nullptr;
    QVBoxLayout *m_recentList = nullptr;
    QStringList m_recentShown;
    QLabel *m_rebuildTitle = nullptr;
    QLabel *m_rebuildExplanation = nullptr;
    QButtonGroup *m_mode = nullptr;
    QLabel *m_modeExplanation = nullptr;
    QPushButton *m_scan = nullptr;
    QWidget *m_scanning = nullptr;
    QPointer<UntrackedClipsSheet> m_sheet;
    QPointer<QWidget> m_question;
    QPushButton *m_change = nullptr;
    QPushButton *m_rebuild = nullptr;
};
