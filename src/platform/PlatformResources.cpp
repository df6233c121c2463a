/*
 * Registers the bundled resources, which hold the icon's fallback drawing; the registering macro
 * must stay outside any namespace.
 */
#include "platform/PlatformResources.h"

#include <QIcon>
#include <QtCore/qresource.h>

void initPlatformResources()
{
    Q_INIT_RESOURCE(resources);
}

QIcon applicationIcon()
{
    return QIcon::fromTheme(QStringLiteral("corvantis"), QIcon(QStringLiteral(":/icons/corvantis.svg")));
}
