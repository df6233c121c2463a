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
    // and of change the read's): the caller reads it from end() through this one open file, so a rewrite that
    // replaces the log meanwhile never mixes two files' rows, and finds nothing to read when the
    // rows it read are all there is. Null otherwise. An edit in place that kept the size and the
    // last bytes still moves the time, and so is read whole.
    std::unique_ptr<QFile> openKept(const QString &path) const;

    // The bytes the marked read covered; a row starts here.
    qint64 end() const { return m_end; }

private:
    struct Times
    {
        qint64 modifiedNs = 0;
        qint64 changedNs = 0; // moved by every write, and not set back by a program that sets the other
        bool operator==(const Times &) const = default;
    };

    LogReadMark(qint64 end, quint64 inode, Times times, QByteArray last)
        : m_end(end), m_inode(inode), m_times(times), m_last(std::move(last))
    {
    }

    qint64 m_end = 0;
    quint64 m_inode = 0;
    Times m_times; // of the marked read's file, when the mark was made
    // The bytes before m_end, as many as kLastBytes: an edit in place that kept the inode and
    // the size would have to leave all of them as they were to go unseen.
    QByteArray m_last;
};
