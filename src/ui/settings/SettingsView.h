#pragma once

#include "ui/settings/SettingsServices.h"
#include "ui/shell/WindowServices.h"

#include <QWidget>

class Defaults;
class QTabWidget;

// The settings window's content: six tabs (General, Library, Proxies, Diagnostics, Attribution,
// Advanced) whose choice is the setting settingsSelectedTab, kept both ways: picking a tab stores
// it at once, and a write made elsewhere (the guided tour's 0) turns an open window to that tab.
// Only the pane shown first is built with the window; once the window has been painted, the others
// are built one per turn of the event loop, and one whose tab is chosen before its turn is built
// then, before it is drawn. GUI thread; the window itself, owned by the settings window controller.
class SettingsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsView)

public:
    enum Tab { General = 0, LibraryTab, Proxies, Diagnostics, Attribution, Advanced, TabCount };

    SettingsView(const WindowServices &windows, const SettingsServices &services, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    // The pane of a tab, built now if it was not yet.
    QWidget *pane(Tab tag);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showStoredTab();
    // Builds the first pane not built yet, and queues the next.
    void buildNextPane();

    Defaults &m_defaults;
    // Kept for the panes built later.
    WindowServices m_windows;
    SettingsServices m_services;
    QTabWidget *m_tabs;
    bool m_panesQueued = false;
};
