#pragma once

#include <QString>

// Swapping a processed copy of a library file in for the file itself. Any thread; owns nothing.
namespace FileReplacement {

// Puts the replacement in the target's place with one rename over it, so the target is never
// missing: when the rename fails, or the replacement is missing or empty, the target stays as it
// was and the replacement is removed. The target's permissions carry over to the replacement,
// which the tool that made it created with its own.
bool replaceFile(const QString &replacement, const QString &target);

// The file a rewrite of `path` must work on: the file a symbolic link ends at (so the link stays
// a link and the real file takes the change), else `path` made absolute. Empty when nothing is
// there.
QString rewriteTarget(const QString &path);

// Whether the user keeps the file from being changed: no write permission for its owner, or
// none for this process. A rewrite swaps a new file in by renaming, which the folder would allow,
// so the file's own permission has to be asked.
bool isReadOnly(const QString &path);

} // namespace FileReplacement
