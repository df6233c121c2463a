#pragma once

#include "shell/WindowSlot.h"

// Owns the settings window: fronts it while it is on screen, else builds a fresh one.
class SettingsWindowController
{
public:
    static SettingsWindowController &shared();

    void showWindow();
    QWidget *window() const { return m_slot.window(); }

    static WindowLook look();

private:
    SettingsWindowController() = default;
    WindowSlot m_slot;
};
