#pragma once

#include "core/tools/InstallPhase.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ToolInstallFlow;
class ToolLocator;

// The screens of the first-run setup sheet. Failed is this system's own: a flow that ended
// without both tools in place, for any reason but a missing network.
enum class SetupScreen { Idle, Ytdlp, FFmpeg, Done, Offline, Failed };

// Where the sheet's own install stands.
enum class SetupFlow { NotStarted, Running, Ended };

// The screen for a phase of the install flow, given the screen shown now. The finished screen
// needs the tools in place: a flow that ends without them shows the failure (never success), and
// a flow that ends on a phase of its middle shows the failure too (never a spinner that turns
// forever). While the flow runs, only its tool phases move the screen on, so the moment between
// the flow's last phase and its end does not flash back to the first screen.
SetupScreen setupScreen(InstallPhase phase, SetupFlow flow, bool toolsInstalled, SetupScreen shown);

// The first-run setup sheet's state and actions over the main window's tool install flow and the
// tool locator, which it neither creates nor owns (both must outlive it). One model serves one
// presentation of the sheet; GUI thread only.
class SetupSheetPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetupSheetPresenter)

public:
    SetupSheetPresenter(const ToolLocator &locator, ToolInstallFlow *tools, QObject *parent = nullptr);

    SetupScreen screen() const { return m_screen; }
    // The install flow's own account of what went wrong, for the failure screen.
    QString failureMessage() const { return m_failureMessage; }

    // Runs when the sheet comes on screen; acts once per presentation. Tools that arrived since
    // the main window looked end the setup at once; otherwise the install starts.
    void start();
    // From the failure screen: runs the install again.
    void tryAgain();
    // From the finished screen: asks the window to close the sheet.
    void getStarted();

Q_SIGNALS:
    void screenChanged(SetupScreen screen);
    void closeRequested();

private:
    void runInstall();
    void refresh();

    const ToolLocator &m_locator;
    QPointer<ToolInstallFlow> m_tools;
    bool m_autoInstallStarted = false;
    SetupFlow m_flow = SetupFlow::NotStarted;
    SetupScreen m_screen = SetupScreen::Idle;
    QString m_failureMessage;
};
