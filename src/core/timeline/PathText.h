#pragma once

#include <QString>

// File names and paths as timelines and the log write them, taken apart as texts (the file need
// not exist): a trailing slash does not count, and a dot that begins a name starts no extension.
namespace PathText {

QString lastComponent(const QString &path);
// What follows the last dot of the last component; empty when there is none.
QString extension(const QString &path);
// The path without its last component's extension and that dot.
QString withoutExtension(const QString &path);

} // namespace PathText
