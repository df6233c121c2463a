#pragma once

#include <QFunctionPointer>

class QString;

// Modules of our own that link a large framework (the web engine, the media framework, the
// charts, the image and audio tag libraries) and are loaded the first time it is needed, so that a
// start that needs none never loads and relocates it.
namespace ModuleLoader {

// The address of `symbol` in the module `name`, loaded from beside the installed program (the
// library folder's corvantis/ next to its bin/), from the program's own folder, or from
// `buildPath`, where the build put it (null: nowhere else). Null when no place gives it; the
// module stays loaded for the life of the process. Any thread; the caller loads each module once.
QFunctionPointer resolve(const QString &name, const char *buildPath, const char *symbol);

// resolve() for the table a module exports through the function `symbol` (which takes nothing and
// gives the table), called; null, with `missing` (what the user goes without) logged as a warning,
// when no place gives it. The caller keeps the result and asks once.
QFunctionPointer resolveOrWarn(const QString &name, const char *buildPath, const char *symbol, const char *missing);
template <typename Functions>
const Functions *functionsOf(const QString &name, const char *buildPath, const char *symbol, const char *missing)
{
    using Entry = const Functions *(*)();
    const auto entry = reinterpret_cast<Entry>(resolveOrWarn(name, buildPath, symbol, missing));
    return entry ? entry() : nullptr;
}

} // namespace ModuleLoader
