#pragma once

#include "ui/settings/SettingsServices.h"
#include "ui/shell/WindowServices.h"
#include "ui/shell/WindowSlot.h"

#include <optional>

// Owns the settings window: fronts it while it is on screen, else builds a fresh one over the
// services the application handed it. GUI thread; one for the process.
class SettingsWindowController
{
public:
    static SettingsWindowController &shared();

    // Used by every window built from now on; none (tests between fixtures) leaves requests
    // unanswered until services come again.
    void useWindowServices(std::optional<WindowServices> services)
    {
        m_windows.reset();
        if (services)
            m_windows.emplace(*services);
    }
    // Used by every window built from now on.
    void useServices(SettingsServices services) { m_services = std::move(services); }

    void showWindow();
    QWidget *window() const { return m_slot.window(); }

    static WindowLook look();

private:
    SettingsWindowController() = default;
    WindowSlot m_slot;
    std::optional<WindowServices> m_windows;
    SettingsServices m_services;
};
