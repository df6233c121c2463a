#include "ui/stats/StatsWindowController.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/Library.h"
#include "ui/stats/LibraryStatsPresenter.h"
#include "ui/stats/LibraryStatsView.h"

StatsWindowController &StatsWindowController::shared()
{
    static auto *instance = new StatsWindowController;
    return *instance;
}

WindowLook StatsWindowController::look()
{
    return {QStringLiteral("library stats"), QSize(720, 660), QSize(600, 400), true, false};
}

void StatsWindowController::showWindow()
{
    DiagnosticsManager::shared().log(DiagnosticsLevel::Info, DiagnosticsCategory::Window,
                                     QStringLiteral("stats window requested"));
    m_slot.frontOrBuild(
        [] {
            return new LibraryStatsView(
                new LibraryStatsPresenter(Library::current(), LibraryWatcher::shared(), Defaults::shared()));
        },
        look());
}
