#pragma once

#include "core/media/MusicTagInfo.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <chrono>

class DownloadLog;

// Writes music tags into an audio file with the media processor: its streams are copied unchanged
// into a hidden temporary file beside the original with the tags set, and on success that file
// replaces the original in one rename, so the original is never half-written. Failures leave the
// original as it was and remove the temporary file; the result says which it was.
namespace MusicTagWriter {

// A media processor that stalls on a broken file is stopped after this long.
inline constexpr std::chrono::milliseconds timeLimit{std::chrono::minutes(5)};

// The media processor's arguments for copying `input` to `output` with the tags set: title,
// artist, album and date, each only when its text is not empty.
QStringList arguments(const MusicTagInfo &tags, const QString &input, const QString &output);

// The hidden temporary file beside `path`: a dot, the file's name, a random part and the file's
// extension again (which tells the media processor the container to write).
QString temporaryPathFor(const QString &path);

} // namespace MusicTagWriter

// Starts the write and returns at once. The future yields true only when the tagged copy replaced
// the file, so a caller can tell the user when it did not; false, with the file as it was, for a
// missing file, without a media processor, or when the run or the rename fails. Call it on a
// thread with an event loop; the media processor runs as a child process, never on that thread.
// A logged file that was rewritten gets its new checksum in `log`, which outlives the write.
QFuture<bool> writeID3Tags(DownloadLog &log, const MusicTagInfo &tags, const QString &path);
