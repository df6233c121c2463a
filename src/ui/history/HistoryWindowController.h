#pragma once

#include "ui/shell/HistoryTab.h"
#include "ui/shell/WindowServices.h"
#include "ui/shell/WindowSlot.h"

#include <optional>

// Owns the history and reports window. A request without a timeline file fronts the window on
// screen as it is (its tab and demo mode untouched); a request with a file, or any request while
// the window is closed, builds a fresh window on the requested tab.
class HistoryWindowController
{
public:
    static HistoryWindowController &shared();

    // Used by every window built from now on; none (tests between fixtures) leaves requests
    // unanswered until services come again.
    void useWindowServices(std::optional<WindowServices> services)
    {
        m_windows.reset();
        if (services)
            m_windows.emplace(*services);
    }

    // timelinePath: a timeline for the source report tab to analyse, empty for none.
    void showWindow(HistoryTab tab, const QString &timelinePath = QString(), bool fromDemo = false);
    void closeWindow();
    QWidget *window() const { return m_slot.window(); }

    // At the size the user last left the window, while the application runs.
    WindowLook look() const;
    void rememberSize(QSize size) { m_size = size; }

private:
    HistoryWindowController() = default;
    WindowSlot m_slot;
    std::optional<WindowServices> m_windows;
    std::optional<QSize> m_size;
};
