#pragma once

#include <QApplication>

#include <memory>

class MainWindow;

// The application object: owns start-up and shutdown and the main window.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    int start();
    MainWindow *mainWindow() const { return m_mainWindow.get(); }

private:
    std::unique_ptr<MainWindow> m_mainWindow;
};
