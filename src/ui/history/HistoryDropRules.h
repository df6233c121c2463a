#pragma once

#include "core/support/DropDecision.h"

#include <QString>

// What the history tab does with one dropped file: the main window's drop rules, except that a
// file already inside the library folder (its _proxies folder included) is never adopted again.
// Widget-free; GUI thread or any.
namespace HistoryDropRules {

// Ignore, OpenReport, AdoptFile or AdoptBatch; a folder is scanned here for its media files.
DropDecision::Decision forFile(const QString &path, const QString &libraryFolder);

// Whether the path lies inside the library folder (compared on cleaned absolute paths).
bool isInsideLibrary(const QString &path, const QString &libraryFolder);

} // namespace HistoryDropRules
