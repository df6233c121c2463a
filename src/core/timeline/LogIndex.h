#pragma once

#include "core/timeline/AnalysisContext.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

// The download log as clip matching reads it: every row keyed by its video id, and by the base
// name of its file. Built once per analysis on the analysing thread, then only looked up.

// One log row, a table from the log's column names to the row's fields. A row holds only the
// columns for which its line had a field.
class LogIndexRow
{
public:
    // Column name to field position; a name that occurs twice names its later position.
    using Columns = QHash<QString, qsizetype>;

    LogIndexRow() = default;
    // `order`: the row's place in the log, so that rows found through a table keep their order.
    LogIndexRow(std::shared_ptr<const Columns> columns, QStringList fields, qsizetype order);
    // A row made from a table of column names to texts (the demo rows).
    static LogIndexRow fromTable(const QMap<QString, QString> &table, qsizetype order);

    qsizetype order() const { return m_order; }

    bool contains(const QString &column) const;
    // The column's text; empty when the row lacks the column.
    QString value(const QString &column) const;

private:
    std::shared_ptr<const Columns> m_columns;
    QStringList m_fields;
    qsizetype m_order = 0;
};

// Video id (never empty) to log row.
using LogIndex = QHash<QString, LogIndexRow>;

namespace TimelineAnalysis {

// The log index: in demo mode the demo rows, else the library's entries when the context holds
// them, else the rows of the log at context.logPath; each under its non-empty "video_id", of rows
// sharing an id the later one. The "filename" column is
// read without the log's formula guard. A missing, unreadable or non-UTF-8 log gives an empty
// index.
LogIndex loadHistory(const AnalysisContext &context);

// A logged file name's key in the base-name index: the quote character trimmed from both ends,
// the extension removed, lower case.
QString baseNameKey(const QString &filename);
// Base-name key to log row over the rows that have a "filename" column and a non-empty key. Of
// rows sharing a key the one that comes later in the log is kept.
LogIndex baseNameIndex(const LogIndex &index);

} // namespace TimelineAnalysis
