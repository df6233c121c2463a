#pragma once

#include "shell/WindowSlot.h"

// Owns the hidden debug panel, opened only by Ctrl+Alt+D: fronts it while it is on screen, else
// builds a fresh one.
class DebugWindowController
{
public:
    static DebugWindowController &shared();

    void showWindow();
    QWidget *window() const { return m_slot.window(); }

    static WindowLook look();

private:
    DebugWindowController() = default;
    WindowSlot m_slot;
};
