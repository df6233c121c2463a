#pragma once

#include "core/records/EntryStore.h"
#include "core/records/HistoryEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The untracked-clips scan: which media files below a folder the download log knows ("tracked")
// and which it does not. A file is tracked when its name, ignoring case, is a logged file name, or
// when the first bracketed id in its name ("[" 4 to 20 letters, digits, "_" or "-" "]") is a
// logged video id, compared exactly. Empty ids and UUIDs in the log never make a file tracked.
//
// Free functions without state, safe on any thread. run() walks the folder and blocks while it
// does; the settings' Library pane calls it on the thread pool with a copy of the library's
// entries. Nothing on disk changes.

struct UntrackedScanResults
{
    QString folder;
    QStringList tracked;   // absolute paths, in the listing's order
    QStringList untracked; // the same
};

namespace UntrackedScan {

// Lists the media files below `folder` (MediaFolderScan's rules) and sorts them against `entries`.
UntrackedScanResults run(const QString &folder, const EntryStore &entries);

// The sorting alone, for a listing already made; both lists keep the order of `files`.
UntrackedScanResults sortFiles(const QString &folder, const QStringList &files, const EntryStore &entries);

// The text inside the first square-bracketed group of `fileName` that holds 4 to 20 letters,
// digits, underscores or hyphens, searched from the start; none when no group fits.
std::optional<QString> bracketedId(const QString &fileName);

// Whether `text` is a UUID in its standard form: 36 characters, groups of 8, 4, 4, 4 and 12
// hexadecimal digits of either case joined by hyphens (no braces).
bool isStandardUuid(const QString &text);

} // namespace UntrackedScan
