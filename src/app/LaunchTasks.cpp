#include "LaunchTasks.h"

#include "base/Defaults.h"
#include "media/MetadataTagger.h"
#include "media/PHashManager.h"
#include "records/CSVLogger.h"
#include "records/OriginalSourceStore.h"

#include <QThreadPool>

namespace LaunchTasks {

void start()
{
    QThreadPool::globalInstance()->start([] {
        MetadataTagger::tagIfNeeded();
        PHashManager::migrateIfNeeded();
        PHashManager::indexMissingHashes();
    });
    QThreadPool::globalInstance()->start([] {
        // The default library is never merged at launch.
        const QString library = Defaults::shared().downloadFolderPath();
        if (library.isEmpty())
            return;
        CSVLogger::mergeConflictCopies(library);
        OriginalSourceStore::shared().mergeConflictCopies(library);
        PHashManager::mergeConflictCopies(library);
    });
}

} // namespace LaunchTasks
