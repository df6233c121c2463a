#include "LaunchTasks.h"

#include "media/MetadataTagger.h"
#include "media/PHashManager.h"
#include "records/CSVLogger.h"
#include "records/Library.h"
#include "records/OriginalSourceStore.h"

#include <QThreadPool>

namespace LaunchTasks {

void start(Library &library)
{
    QThreadPool::globalInstance()->start([] {
        MetadataTagger::tagIfNeeded();
        PHashManager::migrateIfNeeded();
        PHashManager::indexMissingHashes();
    });
    QThreadPool::globalInstance()->start([library = library.chosenFolder()] {
        // Before the merge adds rows of other machines: a crash between the two appends of the
        // last run left the master log short of this machine's newest rows.
        CSVLogger::mendMasterLog();
        // The default library is never merged at launch.
        if (library.isEmpty())
            return;
        CSVLogger::mergeConflictCopies(library);
        OriginalSourceStore::shared().mergeConflictCopies(library);
        PHashManager::mergeConflictCopies(library);
    });
}

} // namespace LaunchTasks
