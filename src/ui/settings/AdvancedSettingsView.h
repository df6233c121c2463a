#pragma once

#include <QWidget>

#include <functional>

class AdvancedPanePresenter;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace PaneParts {
class StatusLabel;
}

// The settings window's Advanced tab: the core tools (the engine and the media processor with
// their status, the processor's source, version, proxy encoder, date and path, the advice with
// its command row, "check again") and the privacy group with the clean-copy switch. Each time it
// comes into view it refreshes the tool status. It only shows its presenter. GUI thread; a page of the
// settings window, owning its presenter.
class AdvancedSettingsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdvancedSettingsView)

public:
    // Takes the presenter over.
    explicit AdvancedSettingsView(AdvancedPanePresenter *presenter, QWidget *parent = nullptr);

    AdvancedPanePresenter *presenter() const { return m_presenter; }

    // The command in a monospaced font on a faint rounded background, flexible space, and a
    // bordered button titled `copiedLabel` that runs `copyAction`.
    static QWidget *commandRow(const QString &command, const QString &copiedLabel, std::function<void()> copyAction,
                               QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    AdvancedPanePresenter *m_presenter;
    PaneParts::StatusLabel *m_engineStatus = nullptr;
    QLabel *m_engineLine = nullptr;
    PaneParts::StatusLabel *m_ffmpegStatus = nullptr;
    QLabel *m_needLine = nullptr;
    QLabel *m_sourceLine = nullptr;
    QLabel *m_versionLine = nullptr;
    QLabel *m_proxyLine = nullptr;
    QLabel *m_dateLine = nullptr;
    QLabel *m_pathLine = nullptr;
    QWidget *m_installRow = nullptr;
    QWidget *m_updateAdvice = nullptr;
    QLabel *m_externalLine = nullptr;
    QToolButton *m_privacyToggle = nullptr;
    QWidget *m_privacyBody = nullptr;
    QCheckBox *m_cleanExport = nullptr;
};
