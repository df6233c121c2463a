#include "app/LaunchTasks.h"

#include "core/base/WorkPool.h"
#include "core/media/MetadataTagger.h"
#include "core/media/PHashIndexTasks.h"
#include "core/records/DownloadLog.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "platform/MediaModule.h"
#include "ui/stats/ChartModule.h"

#include <QThreadPool>

namespace LaunchTasks {

void start(Library &library)
{
    WorkPool::start([&library] {
        MetadataTagger::tagIfNeeded(library);
        PHashIndexTasks::migrateIfNeeded(library);
        PHashIndexTasks::indexMissingHashes(library);
    });
    WorkPool::start([] {
        // The modules are loaded here rather than by the GUI thread when first used: the chart
        // module so that the statistics window's first opening does not wait for it, the media
        // module with the framework's first use (its back end, its plug-ins: seconds on a first
        // launch) so that the preview's first player, made after a download, finds them ready.
        ChartModule::preload();
        MediaModule::warmUp();
    });
    // The merges read and rewrite whole files, which the GUI thread must not wait for.
    WorkPool::start([&library, chosen = library.chosenFolder()] {
        // Before the merge adds rows of other machines: a crash between the two appends of the
        // last run left the master log short of this machine's newest rows.
        library.log().mendMasterLog();
        // The default library is never merged at launch.
        if (chosen.isEmpty())
            return;
        library.log().mergeConflictCopies(chosen);
        library.originalSources().mergeConflictCopies(chosen);
        PHashIndexTasks::mergeConflictCopies(chosen);
    });
}

} // namespace LaunchTasks
