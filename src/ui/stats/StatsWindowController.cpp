/*
 * Opens the statistics window on request, through a slot that fronts the window on screen or
 * builds a new one.
 */
#include "ui/stats/StatsWindowController.h"

#include "core/base/DiagnosticsManager.h"
#include "ui/stats/LibraryStatsPresenter.h"
#include "ui/stats/LibraryStatsView.h"

StatsWindowController &StatsWindowController::shared()
{
    // Made on first use and never deleted, so it is not torn down with the static objects at exit.
    static auto *instance = new StatsWindowController;
    return *instance;
}

WindowLook StatsWindowController::look()
{
    return {.title = QStringLiteral("library stats"), .contentSize = QSize(720, 660), .minimumSize = QSize(600, 400)};
}

void StatsWindowController::showWindow()
{
    if (!m_windows)
        return;
    m_windows->diagnostics.log(DiagnosticsLevel::Info, DiagnosticsCategory::Window,
                               QStringLiteral("stats window requested"));
    m_slot.frontOrBuild(
        [services = *m_windows] {
            // Each build pairs the new view with a new presenter.
            return new LibraryStatsView(
                new LibraryStatsPresenter(services.library, services.watcher, services.settings));
        },
        look());
}
