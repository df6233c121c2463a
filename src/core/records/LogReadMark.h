#pragma once

#include "core/records/LoggedFiles.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QFile;

// Where a whole read of the download log ended: the file it read (its inode), how many bytes, and
// the last of them. A later read that finds the same file, no shorter and with the same bytes
// before that end, knows that rows were only appended since, and reads from there instead of from
// the start: cost follows what was appended, not the library's size. A rewrite (an edit, a
// restore, a merge) replaces the file or its bytes, and the mark no longer fits.
//
// A plain value, safe to copy between threads; made and used on the thread that reads the log.
class LogReadMark final
{
public:
    // The mark of a read that saw the log at `path` as `stamp` describes it: none when the file
    // changed since, or its last row was cut short (the next read must read it whole).
    static std::optional<LogReadMark> of(const QString &path, const LoggedFiles::Stamp &stamp);

    // The log at `path`, open for reading, when it is the marked file with only rows appended,
    // or with nothing appended and not written since the marked read (its times of modification
    // and of change the read's): the caller reads it from end() through this one open file, so a
    // rewrite that replaces the log meanwhile never mixes two files' rows, and finds nothing to
    // read when the rows it read are all there is. Null otherwise. An edit in place that kept the
    // size and the last bytes still moves the times, and so is read whole.
    std::unique_ptr<QFile> openKept(const QString &path) const;

    // The bytes the marked read covered; a row starts here.
    qint64 end() const { return m_read.size; }
    // The log as the marked read saw it.
    const LoggedFiles::Stamp &stamp() const { return m_read; }

private:
    LogReadMark(const LoggedFiles::Stamp &read, qint64 changedNs, QByteArray last)
        : m_read(read), m_changedNs(changedNs), m_last(std::move(last))
    {
    }

    // The file the marked read saw: its inode, the bytes read (its size then) and when it was
    // last written.
    LoggedFiles::Stamp m_read;
    // When the file's status last changed, as the mark was made: moved by every write, and not
    // set back by a program that sets the time of modification.
    qint64 m_changedNs = 0;
    // The bytes before end(), as many as kLastBytes: an edit in place that kept the inode and
    // the size would have to leave all of them as they were to go unseen.
    QByteArray m_last;
};
