#pragma once

#include <QApplication>

#include <memory>

class MainWindow;
class SingleInstance;

// The application object: start-up (one running copy per user, migrations, backups, launch
// tasks, the launch count), the main window, and shutdown.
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
    std::unique_ptr<MainWindow> m_mainWindow;
};
