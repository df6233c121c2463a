#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// Finds where a logged file that left the library folder lives now: first the system's file-name
// index (plocate, exact base-name matches that still exist), then, for names specific enough, a
// short walk of the removable and extra volumes and the home folder. Results come best first:
// files directly in the library folder lead.
//
// Free functions without state; they block for seconds (the index tool, the walk), so callers run
// them on a worker thread, never on the GUI thread. Several searches may run at once.
namespace SpotlightLocator {

inline constexpr int maxResults = 20;
inline constexpr std::chrono::milliseconds walkBudget{6000};
inline constexpr std::chrono::milliseconds indexTimeLimit{5000};

// What a search reads from its surroundings; tests replace each part.
struct Environment
{
    QString preferredFolder;   // the library folder
    QString locateTool;        // the index tool; empty or not executable: that step finds nothing
    QStringList walkRoots;     // walked in this order
    std::function<std::chrono::steady_clock::time_point()> clock;
};

// The library folder given, /usr/bin/plocate, and /media, /run/media, /mnt and the home folder.
Environment systemEnvironment(const QString &libraryFolder);

// The places where the file may be now, best first; empty when none is found. `url` is the
// source address (the index holds no provenance comments here, so that step finds nothing).
QStringList find(const QString &url, const QString &filename, const Environment &environment);

// Whether a file name is specific enough to look for by walking the volumes: its base name must
// have 6 characters or more and not begin with a generic camera or browser name.
bool shouldDeepScan(const QString &filename);

// The index tool's exact matches of the base name that still exist, in its order.
QStringList locateByName(const QString &filename, const Environment &environment);

// Walks the roots for items named exactly `filename` (case-sensitive), skipping hidden items,
// network and pseudo file systems; stops at `limit` results or when the budget is spent.
QStringList deepScanMountedVolumes(const QString &filename, int limit, const Environment &environment);

// Files whose parent folder is `preferredFolder` first; the order within each group is kept.
QStringList prioritized(const QStringList &files, const QString &preferredFolder);

} // namespace SpotlightLocator
