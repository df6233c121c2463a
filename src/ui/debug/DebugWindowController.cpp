/*
 * Opens the debug panel through a window slot and logs the request, provided window services have
 * been supplied; without them a request does nothing.
 */
#include "ui/debug/DebugWindowController.h"

#include "core/base/DiagnosticsManager.h"
#include "ui/debug/DebugPanelPresenter.h"
#include "ui/debug/DebugWindowView.h"

DebugWindowController &DebugWindowController::shared()
{
    // Never deleted, so the controller is not torn down among other statics at exit.
    static auto *instance = new DebugWindowController;
    return *instance;
}

WindowLook DebugWindowController::look()
{
    return {.title = QStringLiteral("Corvantis debug panel (Ctrl+Alt+D)"), .contentSize = QSize(540, 680)};
}

void DebugWindowController::showWindow()
{
    if (!m_windows)
        return;
    m_windows->diagnostics.log(DiagnosticsLevel::Info, DiagnosticsCategory::Window,
                               QStringLiteral("debug window requested"));
    m_slot.frontOrBuild(
        [this] {
            // The presenter is made without a parent because the view takes it over.
            return new DebugWindowView(
                new DebugPanelPresenter(m_windows->settings, m_windows->library, m_windows->navigator));
        },
        look());
}
