#pragma once

#include "platform/SessionBusWarmUp.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <optional>

class Defaults;
class DiagnosticsManager;
class DownloadActivity;
class Library;
class LibraryWatcher;
class MainWindow;
class QueueManager;
class SingleInstance;
class ToolInstallFlow;
class ToolLocator;
class WindowNavigator;

// The application object: start-up (one running copy per user, migrations, backups, launch
// tasks, the launch count), the long-lived services, the main window, and shutdown. GUI thread.
//
// The services are made in start-up order and handed to the window controllers, the main window
// and the presenters that use them: the window navigator, the settings, the diagnostics log, the library (its folder,
// log, source store and entries), the watcher of the library folder, the download queue over the
// library, the tool locator and the main window's tool install flow. No window makes a service
// of its own.
class Application final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    Application(int &argc, char **argv);
    ~Application() override;

    // Runs the application and returns its exit status. A second copy hands the address it was
    // started with (its first argument, if any) to the running copy and returns 0 at once.
    // beforeFirstWindow runs just before the main window is made, the first text measured.
    int start(const std::function<void()> &beforeFirstWindow = {});
    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    Library *library() const { return m_library; }
    QueueManager *queue() const { return m_queue; }
    LibraryWatcher *libraryWatcher() const { return m_libraryWatcher.get(); }

private:
    void startUp(const std::function<void()> &beforeFirstWindow);
    // What start-up leaves until the main window's first picture: the window icon, the launch
    // count, the history's read, the launch backup and the launch tasks.
    void startAfterFirstPaint();
    void shutDown();
    void receiveFromOtherCopy(const QString &message);
    void logAppEvent(const QString &message) const;
    // Hands the window services to every window controller, or takes them back (none).
    void handWindowServices(bool hand);

    // How long quitting waits for the pools' workers before the process ends regardless.
    static constexpr int kWorkerGraceMs = 10000;

    // Begun once this copy is the one that runs, ended before the application object goes.
    std::optional<SessionBusWarmUp> m_sessionBus;
    SingleInstance *m_instance = nullptr;
    // Handed to every window; goes after the windows and the controllers' services.
    std::unique_ptr<WindowNavigator> m_navigator;
    // The process's settings, made, and its log, taken, once the application's names (which place
    // their files) are set. The settings go last of all, after the services they were handed to.
    std::unique_ptr<Defaults> m_settings;
    DiagnosticsManager *m_diagnostics = nullptr;
    // Declared before the window that uses them, so they go after it.
    Library *m_library = nullptr;
    QueueManager *m_queue = nullptr;
    DownloadActivity *m_downloadActivity = nullptr;
    // Goes before the library it reads, which the QObject tree deletes after the members.
    std::unique_ptr<LibraryWatcher> m_libraryWatcher;
    std::unique_ptr<ToolLocator> m_toolLocator;
    std::unique_ptr<ToolInstallFlow> m_toolInstallFlow;
    std::unique_ptr<MainWindow> m_mainWindow;
};
