#pragma once

#include <QDateTime>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

class Library;

// Time-stamped copies of the library's download log and original-source store in the "backups"
// folder of the application data folder (~/.local/share/Corvantis/backups), taken at every start
// and quit, thinned out by age, and the way back from a bad edit or a bad sync: a log copy can be
// put back in place of the log. The folder is shared by every library the user switches between.
//
// Free functions without state; each runs on the caller's thread and ignores file errors, apart
// from restore(), which reports them. The restore sheet lists and restores on a worker thread,
// since the listing reads every backup whole; the launch and quit backups run on the GUI thread. The copy of
// the log and its replacement hold the log's lock, so a row appended meanwhile is neither cut nor
// lost.
namespace BackupManager {

inline constexpr QLatin1String logBackupPrefix{"Corvantis_downloads_backup_"};
inline constexpr QLatin1String logBackupSuffix{".csv"};
inline constexpr QLatin1String storeBackupPrefix{"Corvantis_origins_backup_"};
inline constexpr QLatin1String storeBackupSuffix{".json"};
// The stamp between prefix and suffix: the local time of the backup.
inline constexpr QLatin1String stampFormat{"yyyy-MM-dd-HHmmss"};

// One log backup as the restore sheet offers it.
struct Backup
{
    QString filename;
    QString date; // for display; the raw stamp when it does not parse
    qint64 rows = 0;

    friend bool operator==(const Backup &, const Backup &) = default;
};

QString backupDir();

// When the library's log holds at least one data row: copies it, and the original-source store
// when there is one, under one stamp taken from `now`, then thins out both kinds of backup. A copy
// whose name is taken (a second run within the same second) is not made. Each copy is written
// under a hidden temporary name, synced and only then given its name, so a backup is whole or
// absent; what a killed run left under a temporary name is removed first.
void backupOnLaunch(Library &library, const QDateTime &now = QDateTime::currentDateTime());

// The log backups, newest first: each named "<prefix><stamp>.csv", its date the stamp in the
// user's locale ("Mar 3, 2026 at 9:41 AM") or the raw stamp, its rows the non-blank lines after
// the header (0 for a file that is not a download log). A missing folder gives none. Any thread.
QList<Backup> availableBackups();

// Puts the log backup `filename` (a name availableBackups() gave) in place of the library's log,
// in one rename within the log's folder, under the log's lock. The log it replaces is backed up
// first (under the stamp of `now`), so rows logged since the last backup are not lost and a wrong
// pick can be undone; when that copy cannot be made the restore does not happen. False, with the
// log untouched, for an unknown name, for a backup that is no regular file of the backup folder
// (a link, a FIFO), for a file that does not begin with a download log's header or whose last line
// was cut short (CSVLogger::countedLength), or when any step
// fails. The library then reads its log
// again and emits logChanged. Any thread.
bool restore(Library &library, const QString &filename, const QDateTime &now = QDateTime::currentDateTime());

// The backups among `files` (names between `prefix` and `suffix` holding a stamp) that fall out of
// the tiers at `now`: beyond the five newest of today, beyond the newest of each of the seven days
// before, beyond the newest of each (ISO) week before that, and the oldest of what is left past
// twenty. Names without a readable stamp are never pruned. Of equal stamps the first named stays.
QStringList namesToPrune(const QStringList &files, QLatin1String prefix, QLatin1String suffix, const QDateTime &now);

// Removes namesToPrune() of `files` from `folder`; failures are ignored.
void tieredPrune(const QStringList &files, QLatin1String prefix, QLatin1String suffix, const QString &folder,
                 const QDateTime &now);

} // namespace BackupManager
