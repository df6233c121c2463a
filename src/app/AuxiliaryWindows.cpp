/*
 * Connects requests to open a window with the shared controllers that own the windows. A request
 * made through the openers runs a small function that fetches its controller and passes the
 * arguments on, while the services travel separately, as one optional given to the same
 * controllers.
 */
#include "app/AuxiliaryWindows.h"

#include "ui/debug/DebugWindowController.h"
#include "ui/help/HelpWindowController.h"
#include "ui/history/HistoryWindowController.h"
#include "ui/settings/SettingsWindowController.h"
#include "ui/stats/StatsWindowController.h"

namespace AuxiliaryWindows {

WindowOpeners openers()
{
    // Each controller is fetched inside its function, when a window is asked for, so making the
    // openers touches none of them.
    return {.settings = [] { SettingsWindowController::shared().showWindow(); },
            .help = [](const std::optional<QString> &anchor) { HelpWindowController::shared().showWindow(anchor); },
            .history =
                [](HistoryTab tab, const QString &timelinePath, bool fromDemo) {
                    HistoryWindowController::shared().showWindow(tab, timelinePath, fromDemo);
                },
            .closeHistory = [] { HistoryWindowController::shared().closeWindow(); },
            .stats = [] { StatsWindowController::shared().showWindow(); },
            .debug = [] { DebugWindowController::shared().showWindow(); }};
}

void handServices(const std::optional<WindowServices> &services)
{
    SettingsWindowController::shared().useWindowServices(services);
    HelpWindowController::shared().useWindowServices(services);
    HistoryWindowController::shared().useWindowServices(services);
    StatsWindowController::shared().useWindowServices(services);
    DebugWindowController::shared().useWindowServices(services);
}

} // namespace AuxiliaryWindows
