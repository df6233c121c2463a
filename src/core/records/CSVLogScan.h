#pragma once

// Reading the download log straight from its UTF-8 bytes, for the readers that load the whole log
// (history entries, readEntries, existingTags); not for use outside the log's readers.
//
// Every result equals what decoding the file as a whole, splitting it into lines, trimming each
// line and passing it to parseRow gives: field boundaries are ASCII bytes, which never occur
// inside a multi-byte sequence, so each field can be decoded on its own, once.

#include "core/records/CSVLogger.h"
#include "core/records/LogColumns.h"
#include "core/records/LogFieldSplitter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace CSVLogger::detail {

// One field of a split line: its text with the quoting removed, and whether it began with a quote
// (which the repair of rows written by earlier versions goes by).
struct Field
{
    QString text;
    bool quoted = false;
};

// parseRow's answer for a line already split into `fields`, of a log whose header gave `columns`.
QStringList rowFromFields(QList<Field> fields, const LogColumns &columns);

// What a reader does with bytes that are not valid UTF-8: refuse the whole log (so that a rewrite
// never replaces bytes it could not decode) or read them as replacement characters.
enum class BadUtf8 { Refuse, Replace };

// Hands `take` every line of the file at `path` in order, with its index, trimmed, as valid UTF-8,
// but for a last line that does not count (lastLineCounts), which a crash cut short. Index 0 is
// the header's: the file's first line when it is one (isHeaderLine); rows count from 1, so in a
// file without a header the first row has index 1. The file is read in blocks, so its text is never held whole. False when
// the file cannot be opened, or with BadUtf8::Refuse when it is not valid UTF-8; lines handed on
// before that was found must then be disregarded.
bool forEachLine(const QString &path, BadUtf8 badUtf8,
                 const std::function<void(QByteArrayView line, qsizetype index)> &take);

// forEachLine for the lines of the open `file` that start at a byte in [begin, end) (end < 0: to
// the end of the file): the ones it would hand on, in order, with index 0 only for the file's
// header. Reads at its own positions, so several threads can each read their part of one open file
// at once. False also on a read error in a part that ends before the file's end. `buffer` holds the
// bytes read, and is kept for the next call of the same thread.
bool forEachLineIn(const QFile &file, qint64 begin, qint64 end, BadUtf8 badUtf8, QByteArray &buffer,
                   const std::function<void(QByteArrayView line, qsizetype index)> &take);

// The number of lines of the file at `path` (line feeds plus one), read without keeping its text;
// 0 when it cannot be opened. A size for reserving room before the file is read.
qsizetype countLines(const QString &path);

// One text per distinct byte string, so that a value repeated from row to row (a handle, a label)
// is stored once and shared. Bounded: past tens of thousands of distinct values new ones are
// decoded without being remembered, so a column that never repeats costs little; below that a
// large library's thousands of creators, labels and upload days are each held once.
class SharedTexts
{
public:
    QString text(QByteArrayView bytes);

private:
    QHash<QByteArray, QString> known_;
};

// Splits log rows given as trimmed UTF-8 bytes into exactly the fields parseRow gives for their
// text. Keeps its buffers from row to row; one reader per load.
class RowReader
{
public:
    // Replaces the contents of `row` (whose storage is reused) with the fields of `line`.
    void parse(QByteArrayView line, QStringList &row);
    // The rows that follow are of a log whose header gave `columns` (the log's own until then).
    void useColumns(const LogColumns &columns) { columns_ = columns; }
    // useColumns for the header line `line` (index 0 of forEachLine).
    void takeHeader(QByteArrayView line) { columns_ = LogColumns::ofHeaderLine(line); }

private:
    LogColumns columns_;
    LogFieldSplitter splitter_;
    std::array<SharedTexts, columnCount> shared_;
};

// parseRow's answer for a line already split into pieces that `columns` repairs
// (repairsSplitRow): the fields of a row that an earlier version wrote with a comma in an unquoted
// column, put back into their columns where they can be.
QStringList rowFromPieces(const LogFieldSplitter::Fields &pieces, const LogColumns &columns);

// The text of one field's bytes (valid UTF-8), a byte order mark at its start included.
QString decodeField(QByteArrayView bytes);
// decodeField into `buffer`, which keeps its room from call to call: valid until the buffer changes.
QStringView decodeFieldInto(QByteArrayView bytes, QString &buffer);

} // namespace CSVLogger::detail
