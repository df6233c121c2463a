#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Finds what the engine wrote into the library folder, by the bracketed video id that the file
// name rule puts into every name.
namespace OutputFileSearch {

// The brackets a file of this video id can carry: the id as the engine reported it, the id as the
// name rule writes it ("/" and ":" as "-", no "?", "%" or control characters; the first 8
// characters of a hash-like id), and that cut as a long name cuts it. Without repeats.
QStringList idTags(const QString &videoId);

// The newest file directly inside the folder whose name carries one of the id's brackets and
// does not end in ".part"; nothing when there is none or the folder cannot be listed.
std::optional<QString> findOutputFile(const QString &folder, const QString &videoId);

// The engine's leftovers of a stopped download of the planned base name: unfinished ".part" and
// ".ytdl" files, single streams waiting for their merge ("<base>.f<format>.<ext>") and the
// merger's "<base>.temp.<ext>". Never a finished file of that name.
QStringList partialFiles(const QString &folder, const QString &outputBase);

} // namespace OutputFileSearch
