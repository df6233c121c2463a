#pragma once

#include "ui/shell/WindowServices.h"
#include "ui/shell/WindowSlot.h"

#include <optional>

// Owns the hidden debug panel, opened only by Ctrl+Alt+D: fronts it while it is on screen, else
// builds a fresh one (a fresh panel remembers nothing an earlier one did).
class DebugWindowController
{
public:
    static DebugWindowController &shared();

    // Used by every window built from now on; none (tests between fixtures) leaves requests
    // unanswered until services come again.
    void useWindowServices(std::optional<WindowServices> services)
    {
        m_windows.reset();
        if (services)
            m_windows.emplace(*services);
    }

    void showWindow();
    QWidget *window() const { return m_slot.window(); }

    static WindowLook look();

private:
    DebugWindowController() = default;
    WindowSlot m_slot;
    std::optional<WindowServices> m_windows;
};
