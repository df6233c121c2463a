#include "platform/SessionBusWarmUp.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace {

// The platforms whose accessibility bridge speaks over the session bus. The others (offscreen,
// minimal) never connect to it for a window, and a connection asked for where no bus runs may
// start one.
bool bridgeUsesTheBus()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

} // namespace

SessionBusWarmUp::SessionBusWarmUp()
{
    if (bridgeUsesTheBus())
        m_thread = std::jthread([] { QDBusConnection::sessionBus(); });
}
