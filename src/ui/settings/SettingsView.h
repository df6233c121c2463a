#pragma once

#include "ui/settings/SettingsServices.h"
#include "ui/shell/WindowServices.h"

#include <QWidget>

class Defaults;
class QTabWidget;

// The settings window's content: six tabs (General, Library, Proxies, Diagnostics, Attribution,
// Advanced) whose choice is the setting settingsSelectedTab, kept both ways: picking a tab stores
// it at once, and a write made elsewhere (the guided tour's 0) turns an open window to that tab.
// Only the pane shown first is built with the window; each other is built when its tab is first
// chosen, before it is drawn. GUI thread; the window itself, owned by the settings window controller.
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

private:
    void showStoredTab();

    Defaults &m_defaults;
    // Kept for the panes built later.
    WindowServices m_windows;
    SettingsServices m_services;
    QTabWidget *m_tabs;
};
