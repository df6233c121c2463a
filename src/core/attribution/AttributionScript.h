#pragma once

#include <QString>

#include <optional>

class Defaults;

// Keeps the format block of the companion overlay script for DaVinci Resolve (Brontaq.lua in
// Resolve's per-user Edit scripts folder) in step with the credit templates: the block between
// its two marker lines names the library's original-source store and holds the seven current
// templates as Lua strings. Only that block is ever written; everything else in the
// script stays byte for byte. Called by the attribution settings after a template is saved; any
// thread, though two writers of one script must not overlap.
namespace AttributionFormatter {

// The script's path while a file system entry exists there, else nothing. Looked up afresh on
// every call.
std::optional<QString> luaPath();

// Rewrites the first format block of the script at `path`, atomically, naming the store file at
// `storePath`, with the templates the settings hold. Leaves the file as it was, silently, when it
// cannot be read as UTF-8 text, lacks either marker, has its first end marker before its first begin marker, or cannot be replaced.
void writeLuaConfig(const Defaults &settings, const QString &path, const QString &storePath);

} // namespace AttributionFormatter
