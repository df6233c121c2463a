#include "LaunchTasks.h"

#include "app/Defaults.h"
#include "media/MetadataTagger.h"

#include <QThreadPool>

namespace LaunchTasks {

void start()
{
    QThreadPool::globalInstance()->start([] {
        MetadataTagger::tagIfNeeded();
    });
    QThreadPool::globalInstance()->start([] {
        // The default library is never merged at launch.
        const QString library = Defaults::shared().downloadFolderPath();
        if (library.isEmpty())
            return;
    });
}

} // namespace LaunchTasks
