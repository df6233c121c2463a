#pragma once

#include "ui/settings/SettingsServices.h"
#include "ui/shell/WindowSlot.h"

// Owns the settings window: fronts it while it is on screen, else builds a fresh one over the
// services the application handed it (where none were handed, as in tests, the current library
// and watcher). GUI thread; one for the process.
class SettingsWindowController
{
public:
    static SettingsWindowController &shared();

    // Used by every window built from now on.
    void useServices(SettingsServices services) { m_services = std::move(services); }

    void showWindow();
    QWidget *window() const { return m_slot.window(); }

    static WindowLook look();

private:
    SettingsWindowController() = default;
    WindowSlot m_slot;
    SettingsServices m_services;
};
