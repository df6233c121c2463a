#pragma once

// Time-stamped copies of the download log and the original-source store in the "backups" folder
// of the application data folder.
namespace BackupManager {

// Backs up the log and the store when the log holds data rows, then thins out older backups.
// Runs on the caller's thread; file errors are ignored. Called at start-up and again at quit.
void backupOnLaunch();

} // namespace BackupManager
