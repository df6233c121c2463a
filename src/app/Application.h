#pragma once

#include <QApplication>

#include <memory>

class MainWindow;
class SingleInstance;
class ToolInstallFlow;
class ToolLocator;

// The application object: start-up (one running copy per user, migrations, backups, launch
// tasks, the launch count), the long-lived services (the tool locator and the main window's tool
// install flow), the main window, and shutdown. GUI thread.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    // Runs the application and returns its exit status. A second copy hands the address it was
    // started with (its first argument, if any) to the running copy and returns 0 at once.
    int start();
    MainWindow *mainWindow() const { return m_mainWindow.get(); }

private:
    void startUp();
    void shutDown();
    void receiveFromOtherCopy(const QString &message);

    SingleInstance *m_instance = nullptr;
    // Declared before the window that uses them, so they go after it.
    std::unique_ptr<ToolLocator> m_toolLocator;
    std::unique_ptr<ToolInstallFlow> m_toolInstallFlow;
    std::unique_ptr<MainWindow> m_mainWindow;
};
