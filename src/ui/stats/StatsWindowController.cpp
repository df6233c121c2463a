#include "StatsWindowController.h"

#include "LibraryStatsModel.h"
#include "LibraryStatsView.h"
#include "base/Defaults.h"
#include "base/DiagnosticsManager.h"
#include "media/LibraryWatcher.h"
#include "records/Library.h"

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
                new LibraryStatsModel(Library::current(), LibraryWatcher::shared(), Defaults::shared()));
        },
        look());
}
