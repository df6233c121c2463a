#pragma once

#include "records/HistoryEntry.h"

#include <QString>

#include <optional>

// The file behind a logged download. The log keeps only a file name and a video id, so the file
// is looked for in the library folder with three increasingly loose tests.
namespace HistoryFileLookup {

// The logged name when an item of that name exists in the library folder; else the name with
// every apostrophe removed; else, for an entry with a video id, the first item directly in the
// folder whose name contains the id. A logged name that is not a single path component ("a/b",
// "..") never leads out of the folder: it goes straight to the id search.
std::optional<QString> findFile(const HistoryEntry &entry);

} // namespace HistoryFileLookup
