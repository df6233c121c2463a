#pragma once

#include <QString>

// Where Corvantis keeps things. Every function recomputes its answer, so a library switch in the
// settings applies to the next read or write.
namespace Paths {

// The user default downloadFolderPath when non-empty (used unchanged), else ~/Videos/Corvantis.
QString libraryFolder();
// The library's own records: <library>/_library.
QString libraryDataFolder();
// ~/.local/share/Corvantis: tools, master log, failed downloads, error and diagnostics logs.
QString appDataFolder();
// A private (0700) per-user folder for the bookmarklet page and the demo timeline; created on use.
QString privateTempFolder();

} // namespace Paths
