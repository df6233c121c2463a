/*
 * Brings download logs and original-source stores left in earlier places or under earlier names to
 * the library's data folder, and renames old backups. Each migration tests its flag in the
 * preferences, sets it, and only then builds candidate paths with join, where an empty path stands
 * for a missing place that the helpers pass over. The first two return before setting their flag
 * while a folder is chosen, so they stay due for a later start. Their order matters: a log that
 * the copying step put in place makes the moving step stop.
 */
#include "core/records/LibraryMigrations.h"

#include "core/base/Defaults.h"
#include "core/base/Paths.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace LibraryMigrations {

namespace {

const QString kLogName = CSVLogger::logFileName;
const QString kOldLogName = QStringLiteral("Corvantis_log.csv");
const QString kStoreName = QStringLiteral("Corvantis_origins.json");
const QString kOldStoreName = QStringLiteral("original_sources.json");
const QString kDataFolderName = QStringLiteral("_library");

// The library used while no folder is chosen, whatever the preference says now.
QString defaultLibrary()
{
    return Library::defaultFolder();
}

// Empty where the platform names no data folder; the candidates there are then skipped.
QString supportFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : Paths::appDataFolder();
}

// An empty folder gives an empty path rather than "/name", which would point at the root of the
// file system. Nested calls hand the empty path on.
QString join(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

// The order of the candidates is their priority; the result is empty when none exists.
QString firstExisting(std::initializer_list<QString> candidates)
{
    for (const QString &path : candidates) {
        if (!path.isEmpty() && QFile::exists(path))
            return path;
    }
    return {};
}


// Must run before a copy or move into the folder, since neither QFile::copy nor QFile::rename
// creates missing folders.
QString prepareDataFolder()
{
    const QString folder = join(defaultLibrary(), kDataFolderName);
    QDir().mkpath(folder);
    CSVLogger::ensureReadme(folder);
    return folder;
}

// QFile::copy and QFile::rename both refuse an existing destination, which is what keeps every
// file already in "_library" (or an already renamed backup) untouched.
void copyIfAbsent(const QString &from, const QString &to)
{
    if (!from.isEmpty() && !QFile::exists(to))
        QFile::copy(from, to);
}

// Tests the source as well, because migrateFileNamesIfNeeded passes paths it has put together
// without looking for them.
void moveIfAbsent(const QString &from, const QString &to)
{
    if (!from.isEmpty() && QFile::exists(from) && !QFile::exists(to))
        QFile::rename(from, to);
}

} // namespace

void migrateDefaultLibraryIfNeeded(const Library &current)
{
    Defaults &defaults = current.settings();
    if (!current.chosenFolder().isEmpty() || defaults.defaultLibraryMigrated())
        return;
    defaults.setDefaultLibraryMigrated(true);

    const QString library = defaultLibrary();
    const QString support = supportFolder();
    const QString newLog = join(join(library, kDataFolderName), kLogName);
    // A log already in place ends the step for the store too, even when the store is missing
    // there.
    if (QFile::exists(newLog))
        return;
    const QString dataFolder = prepareDataFolder();

    // The support folder goes before the library's root, and within each the old name before the
    // new. With Corvantis_log.csv in the root and a log of either name in the support folder, the
    // support folder's is copied and the root's stays unused.
    copyIfAbsent(firstExisting({join(support, kOldLogName), join(support, kLogName),
                                join(library, kOldLogName), join(library, kLogName)}),
                 newLog);

    // Chosen separately from the log, so the store may come from the other folder, and is copied
    // even when no log was found.
    copyIfAbsent(firstExisting({join(support, kOldStoreName), join(support, kStoreName),
                                join(library, kOldStoreName), join(library, kStoreName)}),
                 join(dataFolder, kStoreName));
}

void migrateRootToLibrarySubfolderIfNeeded(const Library &current)
{
    Defaults &defaults = current.settings();
    if (!current.chosenFolder().isEmpty() || defaults.rootToLibraryMigrated())
        return;
    defaults.setRootToLibraryMigrated(true);

    const QString library = defaultLibrary();
    const QString oldLog = firstExisting({join(library, kOldLogName), join(library, kLogName)});
    const QString oldStore = firstExisting({join(library, kOldStoreName), join(library, kStoreName)});
    const QString newLog = join(join(library, kDataFolderName), kLogName);
    // The store moves only along with a log: without an old log it stays in the root.
    if (QFile::exists(newLog) || oldLog.isEmpty())
        return;
    const QString dataFolder = prepareDataFolder();

    moveIfAbsent(oldLog, newLog);
    moveIfAbsent(oldStore, join(dataFolder, kStoreName));
}

void migrateFileNamesIfNeeded(const Library &current)
{
    Defaults &defaults = current.settings();
    if (defaults.fileNamesMigrated())
        return;
    defaults.setFileNamesMigrated(true);

    // A folder may be listed twice; the second pass finds the old name gone or the new one taken,
    // and moves nothing.
    QStringList libraries{defaultLibrary()};
    if (const QString chosen = current.chosenFolder(); !chosen.isEmpty())
        libraries << chosen;
    libraries << defaults.recentLibraryFolders().split(QStringLiteral("|||"), Qt::SkipEmptyParts);

    const std::pair<QString, QString> renames[] = {{kOldLogName, kLogName}, {kOldStoreName, kStoreName}};
    for (const QString &library : std::as_const(libraries)) {
        const QString dataFolder = join(library, kDataFolderName);
        for (const auto &[oldName, newName] : renames)
            moveIfAbsent(join(dataFolder, oldName), join(dataFolder, newName));
    }

    const QString support = supportFolder();
    // QDir takes an empty path for the working directory, so going on would rename matching files
    // there.
    if (support.isEmpty())
        return;
    // A folder that cannot be listed gives no entries, which ends the migration.
    const QDir backups(join(support, QStringLiteral("backups")));
    const std::pair<QString, QString> prefixes[] = {
        {QStringLiteral("Corvantis_log_backup_"), QStringLiteral("Corvantis_downloads_backup_")},
        {QStringLiteral("original_sources_backup_"), QStringLiteral("Corvantis_origins_backup_")},
    };
    // The names are gathered before the first rename, so the renames cannot disturb the loop.
    const QStringList entries = backups.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : entries) {
        for (const auto &[oldPrefix, newPrefix] : prefixes) {
            if (!name.startsWith(oldPrefix))
                continue;
            // Every occurrence is replaced, not only the prefix.
            moveIfAbsent(backups.filePath(name), backups.filePath(QString(name).replace(oldPrefix, newPrefix)));
            break;
        }
    }
}

void runAll(const Library &current)
{
    migrateDefaultLibraryIfNeeded(current);
    migrateRootToLibrarySubfolderIfNeeded(current);
    migrateFileNamesIfNeeded(current);
}

} // namespace LibraryMigrations
