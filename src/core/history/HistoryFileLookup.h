#pragma once

#include "records/HistoryEntry.h"

#include <QString>
#include <QStringList>

#include <optional>

// The file behind a logged download. The log keeps only a file name and a video id, so the file
// is looked for in the library folder with three increasingly loose tests. Any thread; it reads
// the disk, so the history list calls it off the GUI thread.
namespace HistoryFileLookup {

// The logged name when an item of that name exists in the library folder; else the name with
// every apostrophe removed; else, for an entry with a video id, the first item directly in the
// folder whose name contains the id. A logged name that is not a single path component ("a/b",
// "..") never leads out of the folder: it goes straight to the id search.
std::optional<QString> findFile(const HistoryEntry &entry, const QString &libraryFolder);

// The same answer from one listing of the folder (names of the items directly in it, in listing
// order), so that many entries cost one directory read.
std::optional<QString> findFileIn(const HistoryEntry &entry, const QString &libraryFolder,
                                  const QSet<QString> &names, const QStringList &listing);

// Every item directly in the folder, hidden ones included, in listing order.
QStringList listFolder(const QString &libraryFolder);

} // namespace HistoryFileLookup
