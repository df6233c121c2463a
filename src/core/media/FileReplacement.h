#pragma once

#include <QString>

// Swapping a processed copy of a library file in for the file itself. Any thread; owns nothing.
namespace FileReplacement {

// Puts the replacement in the target's place with one rename over it, so the target is never
// missing: when the rename fails, or the replacement is missing or empty, the target stays as it
// was and the replacement is removed. The target's permissions carry over to the replacement,
// which the tool that made it created with its own.
bool replaceFile(const QString &replacement, const QString &target);

} // namespace FileReplacement
