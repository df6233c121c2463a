#pragma once

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>

// Gives the master log the rows of a library log that it lacks: those a crash between the two
// appends of a row, or a master log that could not be written, left out. Not for use outside
// DownloadLog.
//
// A mend costs what changed since the last complete one. Each complete mend leaves a checkpoint
// (beside the master log, per library log): how far it read each log and the last row it met
// there. While both logs still hold those rows at those places, only what was appended after them
// is read; a log that was rewritten (an edit, a restore, another program) is compared in full.
// Both compare row keys as 128-bit hashes and stream the files, so memory stays small whatever
// their size; the log's lock is taken only to append, for a moment.
//
// Any thread; free functions.
namespace MasterMend {

// A row's identity between the two logs: a hash of its video id and file name (without the
// formula guard), or of the whole line for a row without an id.
struct Key
{
    quint64 high = 0;
    quint64 low = 0;

    friend bool operator==(const Key &, const Key &) = default;
    friend auto operator<=>(const Key &, const Key &) = default;
};

// The key of one line of a log (without its line feed, any bytes).
Key keyOf(QByteArrayView line);

// Mends the master log at `masterPath` from the library log at `logPath`: appends, in library-log
// order and as they stand, the library's rows whose keys the master lacks. `lock` is the log's
// lock. With `full` the checkpoint is not trusted. The number of rows added, or -1 when the
// master log could not be read, or lacked rows and could not be written (nothing is then
// checkpointed).
int mend(const QString &logPath, const QString &masterPath, QRecursiveMutex &lock, bool full = false);

// Where the checkpoints of the master log at `masterPath` are kept.
QString checkpointPath(const QString &masterPath);

} // namespace MasterMend
