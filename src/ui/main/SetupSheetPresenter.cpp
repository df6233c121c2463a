/*
 * Turns the install flow's phase, the sheet's own progress and the presence of the tools into one
 * screen. start() and tryAgain() lead to runInstall(), whose continuation marks the end; phase
 * changes and these steps go through refresh(), which asks setupScreen() and signals only a real
 * change.
 */
#include "ui/main/SetupSheetPresenter.h"

#include "core/tools/ToolInstallFlow.h"
#include "core/tools/ToolLocator.h"

namespace {

const QString kAllDone = QStringLiteral("All done!");

// What the flow said about its failure: its lines from the first "Couldn't install" on (with
// the advice that follows), else its last line.
QString failureFromLog(const QStringList &log)
{
    QStringList lines;
    for (const QString &line : log) {
        if (line == kAllDone)
            continue;
        // Once a line has matched, those after it are taken too: "Fetching", "Couldn't install X",
        // "Check the disk", "All done!" gives the middle two.
        if (!lines.isEmpty() || line.startsWith(QLatin1String("Couldn't install")))
            lines.append(line);
    }
    if (lines.isEmpty()) {
        for (auto it = log.crbegin(); it != log.crend(); ++it) {
            if (*it != kAllDone) {
                lines.append(*it);
                break;
            }
        }
    }
    if (lines.isEmpty())
        return QStringLiteral("The tools could not be installed.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

SetupScreen setupScreen(InstallPhase phase, SetupFlow flow, bool toolsInstalled, SetupScreen shown)
{
    // Tested before the flow, so a lost network shows at once even while the install runs, when
    // toolsInstalled is passed as false.
    if (phase == InstallPhase::Offline && !toolsInstalled)
        return SetupScreen::Offline;
    switch (flow) {
    case SetupFlow::NotStarted:
        return phase == InstallPhase::Done && toolsInstalled ? SetupScreen::Done : SetupScreen::Idle;
    case SetupFlow::Running:
        if (phase == InstallPhase::Ytdlp)
            return SetupScreen::Ytdlp;
        if (phase == InstallPhase::FFmpeg)
            return SetupScreen::FFmpeg;
        return shown == SetupScreen::Ytdlp || shown == SetupScreen::FFmpeg ? shown : SetupScreen::Idle;
    case SetupFlow::Ended:
        break;
    }
    return toolsInstalled ? SetupScreen::Done : SetupScreen::Failed;
}

SetupSheetPresenter::SetupSheetPresenter(const ToolLocator &locator, ToolInstallFlow *tools, QObject *parent)
    : QObject(parent)
    , m_locator(locator)
    , m_tools(tools)
{
    connect(tools, &ToolInstallFlow::installPhaseChanged, this, &SetupSheetPresenter::refresh);
    refresh();
}

void SetupSheetPresenter::start()
{
    if (m_autoInstallStarted || !m_tools)
        return;
    m_autoInstallStarted = true;
    if (m_locator.binariesInstalled()) {
        // Before a run, setupScreen() needs both this phase and the tools in place to give Done.
        m_tools->setInstallPhase(InstallPhase::Done);
        refresh();
        return;
    }
    runInstall();
}

void SetupSheetPresenter::tryAgain()
{
    // runInstall() moves the screen off Failed straight away, so a second click cannot start a
    // second install.
    if (m_screen != SetupScreen::Failed || !m_tools)
        return;
    runInstall();
}

void SetupSheetPresenter::getStarted()
{
    if (m_screen == SetupScreen::Done)
        Q_EMIT closeRequested();
}

void SetupSheetPresenter::runInstall()
{
    m_flow = SetupFlow::Running;
    m_failureMessage.clear();
    refresh();
    // With this object as context, the continuation runs on its thread and is dropped if it is
    // destroyed first.
    m_tools->installOrUpdate().then(this, [this] {
        m_flow = SetupFlow::Ended;
        if (m_tools)
            m_failureMessage = failureFromLog(m_tools->updateLog());
        refresh();
    });
}

void SetupSheetPresenter::refresh()
{
    if (!m_tools)
        return;
    // The file system is only asked once the flow is over or before it starts; while it runs the
    // phase alone decides.
    const bool installed = m_flow != SetupFlow::Running && m_locator.binariesInstalled();
    const SetupScreen next = setupScreen(m_tools->installPhase(), m_flow, installed, m_screen);
    if (next == m_screen)
        return;
    m_screen = next;
    Q_EMIT screenChanged(next);
}
