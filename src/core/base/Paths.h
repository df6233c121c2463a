#pragma once

#include <QString>

// Where Corvantis keeps its own things. The library folder is the library object's alone
// (records/Library.h).
namespace Paths {

// ~/.local/share/Corvantis: tools, master log, failed downloads, error and diagnostics logs.
QString appDataFolder();
// A private (0700) per-user folder for the single-copy socket, the bookmarklet page and the demo
// timeline; created on use. "Corvantis" in the runtime folder (or the temporary folder when there
// is none), used only when it is a real folder of this user with mode 0700; otherwise a fresh
// folder beside it, the same one for the rest of the process. Empty when no such folder can be
// had: callers then write nothing there.
QString privateTempFolder();

} // namespace Paths
