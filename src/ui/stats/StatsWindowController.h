#pragma once

#include "ui/shell/WindowSlot.h"

// Owns the library statistics window: fronts it while it is on screen, else builds a fresh one.
class StatsWindowController
{
public:
    static StatsWindowController &shared();

    void showWindow();
    QWidget *window() const { return m_slot.window(); }

    static WindowLook look();

private:
    StatsWindowController() = default;
    WindowSlot m_slot;
};
