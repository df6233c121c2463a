#pragma once

#include <QWidget>

class Defaults;
class QTabWidget;
struct SettingsServices;
struct WindowServices;

// The settings window's content: six tabs (General, Library, Proxies, Diagnostics, Attribution,
// Advanced) whose choice is the setting settingsSelectedTab, kept both ways: picking a tab stores
// it at once, and a write made elsewhere (the guided tour's 0) turns an open window to that tab.
// GUI thread; the window itself, owned by
// the settings window controller.
class SettingsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsView)

public:
    enum Tab { General = 0, LibraryTab, Proxies, Diagnostics, Attribution, Advanced, TabCount };

    SettingsView(const WindowServices &windows, const SettingsServices &services, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }

private:
    void showStoredTab();

    Defaults &m_defaults;
    QTabWidget *m_tabs;
};
