#include "Application.h"

#include "main/MainWindow.h"
#include "platform/PlatformNotices.h"
#include "platform/PlatformResources.h"

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Corvantis"));
    setApplicationName(QStringLiteral("Corvantis"));
    setApplicationVersion(QStringLiteral(CORVANTIS_VERSION));
    setDesktopFileName(QStringLiteral("corvantis"));
    initPlatformResources();
    DesktopNotices::install(std::make_unique<PlatformNotices>());
}

Application::~Application()
{
    // The installed notices own Qt objects that must go before the application object.
    DesktopNotices::install(nullptr);
}

int Application::start()
{
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->show();
    return exec();
}
