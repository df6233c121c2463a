#include "Application.h"

#include "main/MainWindow.h"

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Corvantis"));
    setApplicationName(QStringLiteral("Corvantis"));
    setApplicationVersion(QStringLiteral(CORVANTIS_VERSION));
    setDesktopFileName(QStringLiteral("corvantis"));
}

Application::~Application() = default;

int Application::start()
{
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->show();
    return exec();
}
