#include "PlatformResources.h"

#include <QtCore/qresource.h>

void initPlatformResources()
{
    Q_INIT_RESOURCE(resources);
}
