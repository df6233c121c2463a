#pragma once

#include "ui/report/AttributionExportPresenter.h"

#include <QDialog>

class DiagnosticsManager;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The "export credits" sheet of the history list: a window-modal dialog over the list that shows
// the credits of the ticked rows in the chosen format, with copy, save and cancel. It only shows
// its presenter (AttributionExportPresenter), which it owns; a failed save is shown as a warning over the
// sheet, which stays open. GUI thread; the opener owns the sheet (usually deleted on close).
class AttributionExportView final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttributionExportView)

public:
    AttributionExportView(QList<HistoryEntry> entries, DiagnosticsManager &diagnostics,
                          AttributionExportPresenter::Services services, QWidget *parent = nullptr);

    AttributionExportPresenter *presenter() const { return m_presenter; }
    QLabel *countLabel() const { return m_count; }
    QButtonGroup *formatPicker() const { return m_formats; }
    QWidget *styleRow() const { return m_styleRow; }
    QButtonGroup *stylePicker() const { return m_styles; }
    QPlainTextEdit *previewText() const { return m_preview; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *copyButton() const { return m_copy; }

private:
    QWidget *makeFormatPicker();
    QWidget *makeActionBar();
    void refresh();
    void showWarning(const QString &title, const QString &text);

    AttributionExportPresenter *m_presenter;
    QLabel *m_count = nullptr;
    QButtonGroup *m_formats = nullptr;
    QWidget *m_styleRow = nullptr;
    QButtonGroup *m_styles = nullptr;
    QPlainTextEdit *m_preview = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_copy = nullptr;
};
