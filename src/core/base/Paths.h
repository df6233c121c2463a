#pragma once

#include <QString>

// Where Corvantis keeps its own things. The library folder is the library object's alone
// (records/Library.h).
namespace Paths {

// ~/.local/share/Corvantis: tools, master log, failed downloads, error and diagnostics logs.
QString appDataFolder();
// A private (0700) per-user folder for the bookmarklet page and the demo timeline; created on use.
QString privateTempFolder();

} // namespace Paths
