#pragma once

#include <QFunctionPointer>

class QString;

// Modules of our own that link a large framework (the web engine, the media framework, the
// charts) and are loaded the first time it is needed, so that a start that needs none never
// loads and relocates it.
namespace ModuleLoader {

// The address of `symbol` in the module `name`, loaded from beside the installed program (the
// library folder's corvantis/ next to its bin/), from the program's own folder, or from
// `buildPath`, where the build put it (null: nowhere else). Null when no place gives it; the
// module stays loaded for the life of the process. Any thread; the caller loads each module once.
QFunctionPointer resolve(const QString &name, const char *buildPath, const char *symbol);

} // namespace ModuleLoader
