#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <optional>

// Whole-file replacement that either lands completely or not at all. The bytes go to a new file
// beside the target; every write, the fsync and the close are checked, and only then is the new
// file renamed over the target (and the folder synced). On any failure the temporary file is
// removed, the target keeps its old contents and the caller is told.
//
// QSaveFile is not used: with a payload below its buffer size, its commit() can report success
// although the final flush failed with ENOSPC, leaving an empty file in place of the old one.
//
// Free functions, safe from any thread; serialising writers of one file is the caller's part.
namespace AtomicFile {

// Replaces `path` with `bytes`. With `permissions` the new file gets them; otherwise it keeps
// those of the file it replaces, or a new file gets the usual 0666 less the umask. A symbolic
// link at `path` is followed, so its target is replaced. On failure returns false and, with
// `errorString`, says why.
bool write(const QString &path, QByteArrayView bytes,
           std::optional<QFileDevice::Permissions> permissions = std::nullopt,
           QString *errorString = nullptr);

// As write(), without waiting for the disk (no fsync): for a file that is made again when found
// missing or empty. While the system runs no reader sees it half written; a crash before the disk
// has caught up can leave it missing or empty.
bool writeUnsynced(const QString &path, QByteArrayView bytes, QString *errorString = nullptr);

// Removes what write() leaves beside `path` when the process is killed mid-write: the hidden
// temporary files ".<name>.XXXXXX" of its folder (of the link's target's folder for a link).
// Run at start-up, before anything writes the file. Returns how many were removed.
int removeLeftovers(const QString &path);

// The Unix mode bits of Qt permission flags (owner, group, other).
unsigned modeBits(QFileDevice::Permissions permissions);

} // namespace AtomicFile
