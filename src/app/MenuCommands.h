#pragma once

class Defaults;
class MainWindow;
class QWidget;
class WindowNavigator;

// What the main window's menu items do.
namespace MenuCommands {

// Wires every menu command of the window to its action; the tour's keys are kept in `settings`,
// and the settings and help windows are opened through `navigator`.
void connect(MainWindow &window, Defaults &settings, WindowNavigator &navigator);

// "Take the Tour": back to the tour's first stage, and a reload for the windows that show it.
void takeTheTour(Defaults &settings);
// "About Corvantis": the name, "build " and the build stamp; one box at a time.
void showAbout(QWidget *parent);
// "Check for App Updates...": the application updater's check. A build without updater settings
// answers with the configuration alert, which connect() shows.
void checkForUpdates();

} // namespace MenuCommands
