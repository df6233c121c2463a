#pragma once

#include <QLatin1String>
#include <QString>

// Whether an outside file can still be adopted at the moment the adoption runs: sheets stay open
// while the user deletes, moves or locks files, and a row or record for a file that is not there,
// or under a name it does not have, would claim something the library cannot show. Any thread;
// reads nothing but the file's entry and its first byte.
namespace AdoptableFile {

inline constexpr QLatin1String missingReason{"the file is no longer there"};
inline constexpr QLatin1String unreadableReason{"the file can't be read"};
inline constexpr QLatin1String undecodableNameReason{"its name is not valid UTF-8; rename the file to adopt it"};
inline constexpr QLatin1String unloggableNameReason{
    "the download log can't keep its name as it is (a line break, a control character or a blank at "
    "either end); rename the file to adopt it"};

// Why the file's name cannot be adopted as it is, else empty: a name the system could only have
// listed with stand-ins for bytes that are not UTF-8, or one the download log would store altered.
QString nameProblem(const QString &path);

// Empty when `path` names a regular file (or a link to one) that can be opened for reading and
// whose name the log keeps; otherwise why it cannot be adopted.
QString problem(const QString &path);

} // namespace AdoptableFile
