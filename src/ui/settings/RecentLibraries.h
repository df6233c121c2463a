#pragma once

#include <QString>
#include <QStringList>

// The list of earlier library folders as the setting recentLibraryFolders stores it: absolute
// paths, newest first, joined with "|||", at most five. Plain text functions; any thread.
namespace RecentLibraries {

inline constexpr qsizetype limit = 5;

// The stored text split at every separator, empty pieces and pieces that are no absolute path
// dropped.
QStringList parse(const QString &stored);

// The stored text with `folder` moved (or put) at the front, cut to the limit. A folder whose path
// holds the separator cannot be stored whole and is left out (the text comes back unchanged).
QString withFolderAdded(const QString &stored, const QString &folder);

// The list without every entry equal, as text, to the folder in force; order kept.
QStringList excluding(const QStringList &folders, const QString &current);

} // namespace RecentLibraries
