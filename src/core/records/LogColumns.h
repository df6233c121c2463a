#pragma once

#include "core/records/CSVLogger.h"
#include "core/records/LogRow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <array>

class QFile;

// Where each column of the download log stands in the lines of one log file, as the file's header
// names them: readers that map fields by the header (the timeline's log index) take the typed row
// from here, so a column's name is spelled only in CSVLogger::header. Names the log does not write
// are ignored; a name given twice stands at its later position. Pure; any thread.
//
// The header is also the log's format version, read by spreadsheets, scripts and other copies of
// the program alike, so nothing else marks it. Version 1 is the ten columns of CSVLogger::header;
// a file without a header (which older versions wrote) is version 1 too. A later version keeps
// those ten columns in their places and names more after them. Whether a row of more than ten
// fields is one that an older version split at a comma, and is put back into its ten columns,
// depends on that: under a later version it is a row of the later format, and its fields stand.
class LogColumns final
{
public:
    // The columns as the log writes them, in header order: version 1, and a file without a header.
    LogColumns();
    // The columns as the header `names` (one field each, as split) places them.
    explicit LogColumns(const QStringList &names);

    // The columns of a file whose header line is `line` (UTF-8, as forEachLine hands it on); the
    // log's own columns when the line is not a header (isHeaderLine).
    static LogColumns ofHeaderLine(QByteArrayView line);
    // The columns of the log whose bytes begin with `start` (the whole file, or enough of its first
    // bytes to hold its first line that is not blank).
    static LogColumns ofLog(QByteArrayView start);
    // The columns of the open file, read from its first bytes at their own position, so that the
    // readers of the file's parts on other threads are not disturbed; the log's own columns when
    // it cannot be read.
    static LogColumns ofFile(const QFile &file);
    static LogColumns ofDescriptor(int fd);
    static LogColumns ofPath(const QString &path);

    // Whether the header is a later version's: the ten columns in their places, and more named.
    bool laterVersion() const { return m_later; }
    // The header a new file gets when it is created to hold rows of this log: a later version's
    // own (without its line feed), so that the copy reads its rows as the log does; else the one
    // this version writes.
    QByteArrayView headerForCopies() const;
    // The one rule on rows of more than ten fields: whether a row of `fieldCount` fields is one an
    // older version split at a comma, to be put back into its ten columns. Every reader that splits
    // rows asks it (CSVLogger::detail::rowFromFields and the byte reader).
    bool repairsSplitRow(qsizetype fieldCount) const { return fieldCount > CSVLogger::columnCount && !m_later; }

    // The row of one line's `fields` (already put back into its columns by the log's reader):
    // every column takes the field at its header position, and is empty where the line or the
    // header has none. `fieldCount` keeps the line's number of fields, so that held() can tell an
    // absent column from an empty one; a row of a header that differs from the log's is for
    // reading only, never written back.
    LoggedRow row(QStringList fields) const;
    // Whether a line of `fieldCount` fields held `column`.
    bool held(CSVLogger::Column column, qsizetype fieldCount) const;
    // Whether the header names the log's video id, without which no row can be matched.
    bool namesVideoId() const;

private:
    // The field position of each column, -1 for a column the header lacks.
    std::array<qsizetype, CSVLogger::columnCount> m_at{};
    bool m_written = true; // the header the log writes, or a later version's
    bool m_later = false;
    QByteArray m_laterHeader; // a later version's header line, as the file holds it
};
