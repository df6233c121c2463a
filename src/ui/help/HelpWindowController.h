#pragma once

#include "ui/help/HelpPagePresenter.h"
#include "ui/shell/WindowServices.h"
#include "ui/shell/WindowSlot.h"

#include <optional>

// Owns the help window. A request fronts the window on screen unless it carries something the
// open window cannot take (a section anchor, or the hand-over from an error message); then the
// window is rebuilt so that the new help page reads the hand-over. GUI thread; one per process.
class HelpWindowController
{
public:
    static HelpWindowController &shared();

    // Used by every window built from now on; none (tests between fixtures) leaves requests
    // unanswered until services come again.
    void useWindowServices(std::optional<WindowServices> services)
    {
        m_windows.reset();
        if (services)
            m_windows.emplace(*services);
    }
    // Used by every page built from now on, with the navigator of the window services.
    void useServices(HelpPageServices services) { m_services = std::move(services); }

    void showWindow(const std::optional<QString> &anchor = std::nullopt);
    QWidget *window() const { return m_slot.window(); }

    static WindowLook look();

private:
    HelpWindowController() = default;
    WindowSlot m_slot;
    std::optional<WindowServices> m_windows;
    HelpPageServices m_services;
};
