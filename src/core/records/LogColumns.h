#pragma once

#include "core/records/CSVLogger.h"
#include "core/records/LogRow.h"

#include <QStringList>

#include <array>

// Where each column of the download log stands in the lines of one log file, as the file's header
// names them: readers that map fields by the header (the timeline's log index) take the typed row
// from here, so a column's name is spelled only in CSVLogger::header. Names the log does not write
// are ignored; a name given twice stands at its later position. Pure; any thread.
class LogColumns final
{
public:
    // The columns as the log writes them, in header order.
    LogColumns();
    // The columns as the header `names` (one field each, as split) places them.
    explicit LogColumns(const QStringList &names);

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
    bool m_written = true; // the header the log writes
};
