#include "ui/settings/SettingsWindowController.h"

#include "core/base/DiagnosticsManager.h"
#include "ui/settings/SettingsView.h"

SettingsWindowController &SettingsWindowController::shared()
{
    static auto *instance = new SettingsWindowController;
    return *instance;
}

WindowLook SettingsWindowController::look()
{
    // As wide as the six tabs need; as tall as the panes where the screen has the room, and shorter
    // where it has not, the panes scrolling.
    return {.title = QStringLiteral("Settings"),
            .contentSize = QSize(500, 700),
            .minimumSize = QSize(500, 320),
            .maximumSize = QSize(500, 700),
            .minimizable = true,
            .closesOnEscape = true};
}

void SettingsWindowController::showWindow()
{
    if (!m_windows)
        return;
    m_windows->diagnostics.log(DiagnosticsLevel::Info, DiagnosticsCategory::Window,
                               QStringLiteral("settings window requested"));
    // There is no application menu on this desktop whose settings item could open the window
    // instead, so the controller's own window is the settings window.
    m_slot.frontOrBuild([this] { return new SettingsView(*m_windows, m_services); }, look());
}
