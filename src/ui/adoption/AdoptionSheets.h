#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class Defaults;
class ExternalFileAdoptionPresenter;
class Library;
class FilenameHintView;
class MiddleElidedLabel;
class OriginalSourceEditor;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The single-file adoption sheet that the main window, the history tab and the batch sheet
// present for one outside media file: its name, the source address with the fetch button, the
// project label with its suggestions, and the original-source editor over the sheet's draft;
// "save" runs the save sequence, "cancel" the caller's callback. A window-modal dialog that only
// shows its ExternalFileAdoptionPresenter. GUI thread; owned by its caller (deleted on close).
class ExternalFileAdoptionView final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExternalFileAdoptionView)

public:
    ExternalFileAdoptionView(const QString &filename, const QString &filePath, const QString &initialURL,
                             std::function<void()> onDismiss, Library &library, Defaults &settings,
                             QWidget *parent = nullptr);

    ExternalFileAdoptionPresenter *presenter() const { return m_presenter; }
    OriginalSourceEditor *editor() const { return m_editor; }

    // The look-up consent question is answered with this button text instead of being shown.
    static void setNextConsentAnswerForTesting(std::optional<QString> buttonText);

    static inline const QString consentTitle = QStringLiteral("auto-lookup YouTube title?");
    static inline const QString consentYes = QStringLiteral("yes, always");
    static inline const QString consentNo = QStringLiteral("no thanks");

    // Escape and the window's close button answer as "cancel" does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSourceSection();
    QWidget *buildLabelSection();
    QWidget *buildOriginalSourceSection();
    QWidget *buildBottomBar();
    void refresh();
    void fitHeight();
    void refreshSuggestions();
    void askConsent();

    ExternalFileAdoptionPresenter *m_presenter;
    QWidget *m_content = nullptr;
    bool m_appeared = false;
    bool m_fitQueued = false;
    QLabel *m_sourceLabel = nullptr;
    QLineEdit *m_sourceURL = nullptr;
    QPushButton *m_fetch = nullptr;
    QLabel *m_fetchError = nullptr;
    FilenameHintView *m_hint = nullptr;
    QWidget *m_checking = nullptr;
    QLabel *m_fetchSuccess = nullptr;
    QWidget *m_rename = nullptr;
    QCheckBox *m_applyRename = nullptr;
    MiddleElidedLabel *m_suggestedRename = nullptr;
    QLabel *m_renameWarning = nullptr;
    QFrame *m_secondDivider = nullptr;
    QLineEdit *m_label = nullptr;
    QWidget *m_suggestions = nullptr;
    QVBoxLayout *m_suggestionRows = nullptr;
    QStringList m_shownSuggestions;
    QPushButton *m_originalToggle = nullptr;
    OriginalSourceEditor *m_editor = nullptr;
    QLabel *m_reutersNote = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_confirmation = nullptr;
    QLabel *m_saveError = nullptr;
    bool m_consentShown = false;
    bool m_editorShown = false;
};
