/*
 * Runs LibraryMigrations::runAll once for each row of a table of old on-disk layouts and checks
 * what is left behind. A row lists the files to write under a temporary home and the settings an
 * earlier launch would have left, then the paths expected afterwards. Files and settings must both
 * be in place before the run, as together they decide what gets copied, moved or renamed. The
 * checks then compare contents, presence and absence, and last the three flags that record which
 * migrations have run.
 */
#include "core/records/LibraryMigrations.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

namespace {

// Paths relative to the temporary home. L: the default library; S: the application data folder.
const QString L = QStringLiteral("Videos/Corvantis/");
const QString S = QStringLiteral(".local/share/Corvantis/");
// Built from L when the program starts. Constants in one source file are initialised in the order
// they are written, so L has to stay above this line. L ends in a slash, which is why the rest can
// be appended directly.
const QString NewLog = L + QStringLiteral("_library/Corvantis_downloads.csv");
const QString NewStore = L + QStringLiteral("_library/Corvantis_origins.json");

// An aggregate filled by designated initialisers: a row may leave out any field and get its
// default, but must name the others in the order they are declared here.
struct MigrationCase
{
    // Becomes the last part of the test's name, so it must be unique in the table, not empty, and
    // made of letters, digits or underscores.
    const char *name = "";
    QMap<QString, QByteArray> before = {}; // files present before the launch
    // Listing the old path next to the new one, with the same contents, is how a row demands a
    // copy rather than a move. A path that appears in none of the lists is not checked.
    QMap<QString, QByteArray> after = {};  // files that must exist afterwards, with their contents
    QStringList existsAfter = {};          // files or folders that must exist afterwards
    // An old path listed here, with its contents expected under the new path, demands a move or
    // rename.
    QStringList absentAfter = {};          // paths that must not exist afterwards
    QString downloadFolder = {};           // relative to home; empty: the default library
    QString recentFolders = {};            // relative folders joined with "|||"
    bool flagsAlreadySet = false;          // all three migrations ran at an earlier launch
    // Sets the first flag alone, leaving the other two migrations to run. Rows using it find the
    // log in the library root moved into _library, where a row without it finds the log copied.
    bool defaultLibraryAlreadyMigrated = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MigrationCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const MigrationCase &c, std::ostream *os)
{
    *os << c.name;
}

class LibraryMigrationsTest : public TempHomeTest, public ::testing::WithParamInterface<MigrationCase>
{
};

TEST_P(LibraryMigrationsTest, BringsOldLayoutsToTheCurrentOneWithoutOverwriting)
{
    const MigrationCase &c = GetParam();
    for (auto it = c.before.cbegin(); it != c.before.cend(); ++it)
        writeFile(it.key(), it.value());
    Defaults &defaults = settings();
    // Left unset for an empty value, so the default library stays in force.
    if (!c.downloadFolder.isEmpty())
        defaults.setDownloadFolderPath(homePath(c.downloadFolder));
    QStringList recent;
    // Skipping empty parts matters for rows without recent folders: splitting an empty string
    // would otherwise yield one empty part, and a bogus folder would be recorded. "Old1|||Old2"
    // gives two folders, each made absolute and joined again with the same separator.
    for (const QString &folder : c.recentFolders.split(QStringLiteral("|||"), Qt::SkipEmptyParts))
        recent << homePath(folder);
    defaults.setRecentLibraryFolders(recent.join(QStringLiteral("|||")));
    if (c.flagsAlreadySet || c.defaultLibraryAlreadyMigrated)
        defaults.setDefaultLibraryMigrated(true);
    if (c.flagsAlreadySet) {
        defaults.setRootToLibraryMigrated(true);
        defaults.setFileNamesMigrated(true);
    }

    // One call runs the whole sequence, so the checks see only its combined result, not which step
    // produced a file.
    LibraryMigrations::runAll(library());

    for (auto it = c.after.cbegin(); it != c.after.cend(); ++it) {
        // Stops this row at a missing file, since comparing its contents would tell nothing more.
        // The later checks carry on after a failure.
        ASSERT_TRUE(QFile::exists(homePath(it.key()))) << it.key().toStdString();
        // The contents tell which source won: with "support" and "root" both on offer, the new log
        // must read "support".
        EXPECT_EQ(readFile(homePath(it.key())), it.value()) << it.key().toStdString();
    }
    for (const QString &path : c.existsAfter)
        EXPECT_TRUE(QFile::exists(homePath(path))) << path.toStdString();
    // QFile::exists is also true for folders, so a row can demand that a whole folder was never
    // created, as the custom library row does for the default _library.
    for (const QString &path : c.absentAfter)
        EXPECT_FALSE(QFile::exists(homePath(path))) << path.toStdString();

    // With a custom download folder the first two migrations are expected to leave their flags
    // unset, so they stay false unless preset. Rows with defaultLibraryAlreadyMigrated keep the
    // default folder, and the next expectation relies on that.
    const bool defaultLibraryRuns = c.downloadFolder.isEmpty();
    EXPECT_EQ(defaults.defaultLibraryMigrated(), defaultLibraryRuns || c.flagsAlreadySet);
    EXPECT_EQ(defaults.rootToLibraryMigrated(), defaultLibraryRuns || c.flagsAlreadySet);
    // Renaming also covers custom and recent libraries, so this flag is expected in every row.
    EXPECT_TRUE(defaults.fileNamesMigrated());
}

// The rows also pin down precedence. A log already in _library stops the copying of both log and
// store. A store in the library root moves only along with a log, and stays if the new name is
// taken. Renames skip a taken name too: Old2 keeps both its logs. Backups change only a leading
// prefix, so Corvantis_log_backup_2024-01-01-101010.csv becomes
// Corvantis_downloads_backup_2024-01-01-101010.csv, while notes_Corvantis_log_backup_.txt keeps
// its name.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LibraryMigrationsTest,
    ::testing::Values(
        MigrationCase{.name = "FreshInstall",
                      .existsAfter = {L + QStringLiteral("_library/README.txt")},
                      .absentAfter = {NewLog, NewStore}},
        MigrationCase{.name = "OldLogInSupportFolderIsCopied",
                      .before = {{S + QStringLiteral("Corvantis_log.csv"), "old"}},
                      .after = {{NewLog, "old"}, {S + QStringLiteral("Corvantis_log.csv"), "old"}},
                      .absentAfter = {NewStore}},
        MigrationCase{.name = "SupportLogAndOldStoreAreCopied",
                      .before = {{S + QStringLiteral("Corvantis_downloads.csv"), "log"}, {S + QStringLiteral("original_sources.json"), "store"}},
                      .after = {{NewLog, "log"}, {NewStore, "store"}, {S + QStringLiteral("original_sources.json"), "store"}}},
        MigrationCase{.name = "SupportFolderWinsOverLibraryRoot",
                      .before = {{S + QStringLiteral("Corvantis_log.csv"), "support"}, {L + QStringLiteral("Corvantis_log.csv"), "root"}},
                      .after = {{NewLog, "support"}, {L + QStringLiteral("Corvantis_log.csv"), "root"}}},
        MigrationCase{.name = "RootLogIsCopiedSoNothingIsMoved",
                      .before = {{L + QStringLiteral("Corvantis_log.csv"), "root"}, {L + QStringLiteral("original_sources.json"), "store"}},
                      .after = {{NewLog, "root"}, {L + QStringLiteral("Corvantis_log.csv"), "root"}, {NewStore, "store"},
                       {L + QStringLiteral("original_sources.json"), "store"}}},
        MigrationCase{.name = "ExistingLogStopsTheCopies",
                      .before = {{NewLog, "current"}, {S + QStringLiteral("Corvantis_log.csv"), "old"}, {S + QStringLiteral("original_sources.json"), "store"}},
                      .after = {{NewLog, "current"}, {S + QStringLiteral("Corvantis_log.csv"), "old"}},
                      .absentAfter = {NewStore}},
        MigrationCase{.name = "RootFilesAreMovedAfterAnEarlierCopyMigration",
                      .before = {{L + QStringLiteral("Corvantis_downloads.csv"), "root"}, {L + QStringLiteral("Corvantis_origins.json"), "store"}},
                      .after = {{NewLog, "root"}, {NewStore, "store"}},
                      .absentAfter = {L + QStringLiteral("Corvantis_downloads.csv"), L + QStringLiteral("Corvantis_origins.json")},
                      .defaultLibraryAlreadyMigrated = true},
        MigrationCase{.name = "MovedLogLeavesAnExistingStoreAlone",
                      .before = {{L + QStringLiteral("Corvantis_log.csv"), "root"}, {L + QStringLiteral("original_sources.json"), "old"}, {NewStore, "current"}},
                      .after = {{NewLog, "root"}, {NewStore, "current"}, {L + QStringLiteral("original_sources.json"), "old"}},
                      .absentAfter = {L + QStringLiteral("Corvantis_log.csv")},
                      .defaultLibraryAlreadyMigrated = true},
        MigrationCase{.name = "StoreWithoutLogIsNotMoved",
                      .before = {{L + QStringLiteral("original_sources.json"), "store"}},
                      .after = {{L + QStringLiteral("original_sources.json"), "store"}},
                      .absentAfter = {NewStore},
                      .defaultLibraryAlreadyMigrated = true},
        MigrationCase{.name = "CustomLibraryOnlyRenames",
                      .before = {{QStringLiteral("Custom/_library/Corvantis_log.csv"), "log"}, {QStringLiteral("Custom/_library/original_sources.json"), "store"}},
                      .after = {{QStringLiteral("Custom/_library/Corvantis_downloads.csv"), "log"}, {QStringLiteral("Custom/_library/Corvantis_origins.json"), "store"}},
                      .absentAfter = {QStringLiteral("Custom/_library/Corvantis_log.csv"), QStringLiteral("Custom/_library/original_sources.json"), L + QStringLiteral("_library")},
                      .downloadFolder = QStringLiteral("Custom")},
        MigrationCase{.name = "RecentLibrariesRenameOnlyWhereTheNewNameIsFree",
                      .before = {{QStringLiteral("Old1/_library/Corvantis_log.csv"), "one"}, {QStringLiteral("Old2/_library/Corvantis_log.csv"), "old"},
                       {QStringLiteral("Old2/_library/Corvantis_downloads.csv"), "new"}},
                      .after = {{QStringLiteral("Old1/_library/Corvantis_downloads.csv"), "one"}, {QStringLiteral("Old2/_library/Corvantis_log.csv"), "old"},
                       {QStringLiteral("Old2/_library/Corvantis_downloads.csv"), "new"}},
                      .absentAfter = {QStringLiteral("Old1/_library/Corvantis_log.csv")},
                      .recentFolders = QStringLiteral("Old1|||Old2")},
        MigrationCase{.name = "BackupsTakeTheNewPrefixesUnlessTaken",
                      .before = {{S + QStringLiteral("backups/Corvantis_log_backup_2024-01-01-101010.csv"), "a"},
                       {S + QStringLiteral("backups/original_sources_backup_2024-01-01-101010.json"), "b"},
                       {S + QStringLiteral("backups/Corvantis_log_backup_2024-02-02-000000.csv"), "old"},
                       {S + QStringLiteral("backups/Corvantis_downloads_backup_2024-02-02-000000.csv"), "new"},
                       {S + QStringLiteral("backups/notes_Corvantis_log_backup_.txt"), "n"}},
                      .after = {{S + QStringLiteral("backups/Corvantis_downloads_backup_2024-01-01-101010.csv"), "a"},
                       {S + QStringLiteral("backups/Corvantis_origins_backup_2024-01-01-101010.json"), "b"},
                       {S + QStringLiteral("backups/Corvantis_log_backup_2024-02-02-000000.csv"), "old"},
                       {S + QStringLiteral("backups/Corvantis_downloads_backup_2024-02-02-000000.csv"), "new"},
                       {S + QStringLiteral("backups/notes_Corvantis_log_backup_.txt"), "n"}},
                      .absentAfter = {S + QStringLiteral("backups/Corvantis_log_backup_2024-01-01-101010.csv"),
                       S + QStringLiteral("backups/original_sources_backup_2024-01-01-101010.json")}},
        MigrationCase{.name = "NothingRunsTwice",
                      .before = {{S + QStringLiteral("Corvantis_log.csv"), "old"}, {L + QStringLiteral("_library/Corvantis_log.csv"), "x"}},
                      .after = {{S + QStringLiteral("Corvantis_log.csv"), "old"}, {L + QStringLiteral("_library/Corvantis_log.csv"), "x"}},
                      .absentAfter = {NewLog},
                      .flagsAlreadySet = true}),
    [](const ::testing::TestParamInfo<MigrationCase> &info) { return std::string(info.param.name); });

} // namespace
