#pragma once

class Defaults;
class DiagnosticsManager;
class Library;
class LibraryWatcher;
class WindowNavigator;

// The long-lived services that the windows show and act on. The application makes them and hands
// them to each window controller, which hands them on to the views and presenters it builds; no
// window reaches one of them through a global, so a test's own library is the one its window shows.
// The navigator is how a window opens another.
struct WindowServices
{
    Library &library;
    LibraryWatcher &watcher;
    Defaults &settings;
    DiagnosticsManager &diagnostics;
    WindowNavigator &navigator;
};
