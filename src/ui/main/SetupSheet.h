#pragma once

#include "ui/main/SetupSheetPresenter.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QStackedWidget;

// The first-run setup sheet: a window-modal dialog over the main window with one page per
// screen of its presenter. It starts the install when it is shown and closes only through "get
// started"; "quit" leaves the application.
class SetupSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetupSheet)

public:
    // The sheet follows the main window's install flow, which must outlive it.
    SetupSheet(ToolInstallFlow *tools, QWidget *parent = nullptr);

    SetupSheetPresenter *presenter() const { return m_presenter; }
    SetupScreen shownScreen() const;

    // Escape and the window's close button do not end the setup.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    // The window's close button is refused; a close asked for by the application (quitting)
    // is not, or the sheet would hold the application open.
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildPage(SetupScreen screen);
    void showScreen(SetupScreen screen);

    SetupSheetPresenter *m_presenter;
    QStackedWidget *m_pages;
    QHash<SetupScreen, QWidget *> m_pageOf;
    QLabel *m_failureText = nullptr;
};
