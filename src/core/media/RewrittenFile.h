#pragma once

#include <QString>

// What the system owes the download log after it rewrote a logged file itself (a provenance tag
// written by the launch back-fill or an adoption, music tags): the log's checksum names the file
// as it now is, in both logs, so that a check of the files against the log never takes the
// system's own rewrite for tampering.
//
// Blocking (it reads the whole file): call it off the GUI thread.
class DownloadLog;

namespace RewrittenFile {

// Records the SHA-256 of the file at `path` on the row of `log` that names it under `videoId`;
// without an id, on the first row that names it, and only for a file of the log's library
// folder. Nothing for a file no row names, or one that cannot be read. True when a row
// took the new checksum.
bool recordChecksum(DownloadLog &log, const QString &path, const QString &videoId = {});

} // namespace RewrittenFile
