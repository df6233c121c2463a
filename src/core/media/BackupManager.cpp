#include "BackupManager.h"

namespace BackupManager {

void backupOnLaunch()
{
    // Taking and pruning the copies arrives with the restore sheet that reads them back.
}

} // namespace BackupManager
