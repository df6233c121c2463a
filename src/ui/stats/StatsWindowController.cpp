#include "StatsWindowController.h"

#include "base/DiagnosticsManager.h"
#include "shell/PlaceholderWindow.h"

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
    m_slot.frontOrBuild([] { return new PlaceholderWindow; }, look());
}
