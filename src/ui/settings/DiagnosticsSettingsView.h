#pragma once

#include <QWidget>

class DiagnosticsPanePresenter;
class QCheckBox;
class QLabel;

// The settings window's Diagnostics tab: the bug report with "copy" and "save", the extra-details
// switch, the status line, "clear" for the two logs and "reset" for the look-up consent. It only
// shows its presenter; the save dialog is the widget's. GUI thread; a page of the settings window,
// owning its presenter.
class DiagnosticsSettingsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiagnosticsSettingsView)

public:
    // Takes the presenter over.
    explicit DiagnosticsSettingsView(DiagnosticsPanePresenter *presenter, QWidget *parent = nullptr);

    DiagnosticsPanePresenter *presenter() const { return m_presenter; }

    // Asks where to save the report, then saves it there; a cancelled dialog does nothing.
    void saveBugReport();

private:
    void refresh();

    DiagnosticsPanePresenter *m_presenter;
    QCheckBox *m_extra = nullptr;
    QLabel *m_status = nullptr;
};
