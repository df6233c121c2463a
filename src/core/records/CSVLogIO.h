#pragma once

// File work shared by the download log's writers and readers; not for use outside DownloadLog and
// CSVLogger.

#include "core/base/FileLock.h"
#include "core/records/LineAppend.h"
#include "core/records/LogRow.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

class LogColumns;

namespace CSVLogger::detail {

inline constexpr QFileDevice::Permissions libraryLogMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The master copy holds the same rows: no more readable than the library's log.
inline constexpr QFileDevice::Permissions masterLogMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The current moment in UTC as stored in the download_date column.
QString storedNow();

std::optional<QByteArray> readBytes(const QString &path);
// Replaces the file as a whole through AtomicFile: on any failure the old file stays as it was.
// With `permissions` the new file gets them; otherwise it keeps those of the file it replaces.
bool writeAtomically(const QString &path, const QByteArray &bytes,
                     std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Whether `line` (one trimmed line of a log, UTF-8, without its line feed) is a whole row: its
// quotes closed, ten fields, and no checksum cut short (1 to 63 hexadecimal digits). Every row this
// log writes ends so; a row cut short by a crash or a full disk does not, unless the cut falls
// after the last comma of a row without a checksum (or exactly before the line feed).
bool isWholeRow(QByteArrayView line, const LogColumns &columns);

// Where a log's last line that was never completed is set aside: "<log>.torn", beside it.
QString tornRowsPath(const QString &logPath);

// LineAppend::append of `rows`, which a log whose header gave `from` holds (or this version
// wrote, LogColumns()), with that log's header for a new or empty file (headerForCopies). A last
// line without its line feed that is not a whole row was never acknowledged: it is moved to
// tornRowsPath() first, so it never becomes a row (nor a row that blocks the true one as "already
// logged").
using AppendOutcome = LineAppend::Outcome;
AppendOutcome appendRows(const QString &path, const QByteArray &rows, QFileDevice::Permissions createMode,
                         const LogColumns &from);

// The advisory lock between processes of one log file (the library log or the master log). Taken
// under lock(), library log first; a lock that another process keeps past its timeout is not
// acquired(), and the write must then fail.
using LogFileLock = FileLock;

// The row (its line without the line feed) of `logBytes` that records the file `filename` under
// the video id `key`, both as a reader sees them; none when there is no such row or `key` is
// empty. A last line without its line feed was cut short and never counts.
std::optional<QByteArray> findLoggedRow(const QByteArray &logBytes, const QString &key, const QString &filename);

// The video id key of a parsed row: its trimmed video_id field; empty for none.
QString rowVideoId(const LoggedRow &row);

} // namespace CSVLogger::detail
