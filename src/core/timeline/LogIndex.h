#pragma once

#include "core/records/CSVLogger.h"
#include "core/records/LogColumns.h"
#include "core/records/LogRow.h"
#include "core/timeline/AnalysisContext.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The download log as clip matching reads it: every row keyed by its video id, and by the base
// name of its file. Built once per analysis on the analysing thread, then only looked up.

// One log row as the log's reader types it, with the columns its line held: a row cut short, or
// read under a header that lacks a column, does not hold it, which matching tells from an empty
// value.
class LogIndexRow
{
public:
    // Rows read together, kept while any row of them is: a row of the index is a place in them,
    // so that building, copying and replacing rows moves no text.
    struct Rows
    {
        std::vector<LoggedRow> logged;
        std::vector<qsizetype> orders;
        std::shared_ptr<const LogColumns> columns;
    };

    LogIndexRow() = default;
    // `order`: the row's place in the log, so that rows found through a table keep their order.
    // `columns`: the header the row was read under (the log's own when none is given).
    LogIndexRow(LoggedRow row, qsizetype order, std::shared_ptr<const LogColumns> columns = {});
    // The row at `at` of `rows` (whose columns are set).
    LogIndexRow(std::shared_ptr<const Rows> rows, qsizetype at) : m_rows(std::move(rows)), m_at(at) {}

    qsizetype order() const { return m_rows ? m_rows->orders[size_t(m_at)] : 0; }
    const LoggedRow &logged() const;

    bool holds(CSVLogger::Column column) const;
    // The column's text; nothing when the row lacks the column.
    std::optional<QString> value(CSVLogger::Column column) const;

private:
    std::shared_ptr<const Rows> m_rows;
    qsizetype m_at = 0;
};
// Two pointers and a number, none pointing into the row itself: the index's table moves rows by
// their bytes when it grows.
Q_DECLARE_TYPEINFO(LogIndexRow, Q_RELOCATABLE_TYPE);

// Video id (never empty) to log row.
using LogIndex = QHash<QString, LogIndexRow>;

namespace TimelineAnalysis {

// The log index: in demo mode the demo rows, else the library's entries when the context holds
// them, else the rows of the log at context.logPath, read by the columns its header names; each
// under its non-empty video id, of rows sharing an id the later one. The file name, display name,
// title and label are read without the log's formula guard. A missing, unreadable or non-UTF-8
// log gives an empty index.
LogIndex loadHistory(const AnalysisContext &context);

// A logged file name's key in the base-name index: the quote character trimmed from both ends,
// the extension removed, lower case.
QString baseNameKey(const QString &filename);
// Base-name key to log row over the rows that hold a file name with a non-empty key. Of rows
// sharing a key the one that comes later in the log is kept.
LogIndex baseNameIndex(const LogIndex &index);

} // namespace TimelineAnalysis
