#pragma once

#include "ui/debug/DebugPanelPresenter.h"
#include "ui/shell/WindowSlot.h"

// Owns the hidden debug panel, opened only by Ctrl+Alt+D: fronts it while it is on screen, else
// builds a fresh one (a fresh panel remembers nothing an earlier one did).
class DebugWindowController
{
public:
    static DebugWindowController &shared();

    // Used by every panel built from now on.
    void useServices(DebugPanelServices services) { m_services = std::move(services); }

    void showWindow();
    QWidget *window() const { return m_slot.window(); }

    static WindowLook look();

private:
    DebugWindowController() = default;
    WindowSlot m_slot;
    DebugPanelServices m_services;
};
