#pragma once

// Brings libraries laid out by earlier versions to the current layout: the download log
// "Corvantis_downloads.csv" and the original-source store "Corvantis_origins.json" in the library's
// "_library" folder, and backups named after them. Each migration runs at most once per
// installation (a flag in the preferences, stored before any file is touched), ignores every file
// error and never replaces an existing file.
class Library;

// `current` is the application's library, whose chosen folder decides what runs.
namespace LibraryMigrations {

// Copies a log and a store from the support folder or the default library's root into the
// default library's "_library" folder. Only while no custom library folder is set.
void migrateDefaultLibraryIfNeeded(const Library &current);
// Moves a log (and with it a store) from the default library's root into its "_library" folder.
// Only while no custom library folder is set.
void migrateRootToLibrarySubfolderIfNeeded(const Library &current);
// Renames old file names in the "_library" folder of every known library, and old backup names.
void migrateFileNamesIfNeeded(const Library &current);

// The three, in the order start-up needs them.
void runAll(const Library &current);

} // namespace LibraryMigrations
