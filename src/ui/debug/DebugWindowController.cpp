#include "DebugWindowController.h"

#include "base/DiagnosticsManager.h"
#include "DebugWindowView.h"

DebugWindowController &DebugWindowController::shared()
{
    static auto *instance = new DebugWindowController;
    return *instance;
}

WindowLook DebugWindowController::look()
{
    return {QStringLiteral("Corvantis debug panel (Ctrl+Alt+D)"), QSize(540, 680), QSize(), true, false};
}

void DebugWindowController::showWindow()
{
    DiagnosticsManager::shared().log(DiagnosticsLevel::Info, DiagnosticsCategory::Window,
                                     QStringLiteral("debug window requested"));
    m_slot.frontOrBuild([this] { return new DebugWindowView(new DebugPanelModel(m_services)); }, look());
}
