#include "core/timeline/LogIndex.h"

#include "core/records/CSVLogScan.h"
#include "core/timeline/PathText.h"

#include <utility>

using CSVLogger::Column;

namespace {

const std::shared_ptr<const LogColumns> &writtenColumns()
{
    static const auto columns = std::make_shared<const LogColumns>();
    return columns;
}

// The library's entries (newest first) as rows of the log; their texts are shared, not copied.
LogIndex indexOfEntries(const EntryStore &entries)
{
    LogIndex index;
    index.reserve(entries.size());
    // Oldest first, so that of entries sharing an id the later one is kept.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const HistoryEntry &entry = entries.at(i);
        if (entry.videoId.isEmpty())
            continue;
        const LoggedRow row{.downloadDate = entry.date,
                            .row = {.handle = entry.username,
                                    .displayName = entry.displayName,
                                    .title = entry.title,
                                    .url = entry.url,
                                    .uploadDate = entry.uploadDate,
                                    .videoId = entry.videoId,
                                    .filename = entry.filename,
                                    .projectTag = entry.projectTag,
                                    .sha256 = entry.sha256}};
        index.insert(entry.videoId, LogIndexRow(row, entries.size() - i));
    }
    return index;
}

// The texts the log writes with its formula guard that matching shows as they were given.
void unguardShownTexts(LogRow &row)
{
    row.displayName = CSVLogger::unguard(std::move(row.displayName));
    row.title = CSVLogger::unguard(std::move(row.title));
    row.projectTag = CSVLogger::unguard(std::move(row.projectTag));
    row.filename = CSVLogger::unguardFilename(std::move(row.filename));
}

// Whether `columns` stand where the log writes them, so that a row's fields need no moving.
bool placesAsWritten(const LogColumns &columns)
{
    for (qsizetype i = 0; i < CSVLogger::columnCount; ++i) {
        const auto column = static_cast<Column>(i);
        if (!columns.held(column, i + 1) || columns.held(column, i))
            return false;
    }
    return true;
}

} // namespace

LogIndexRow::LogIndexRow(LoggedRow row, qsizetype order, std::shared_ptr<const LogColumns> columns)
    : m_row(std::move(row))
    , m_columns(columns ? std::move(columns) : writtenColumns())
    , m_order(order)
{
}

bool LogIndexRow::holds(Column column) const
{
    return m_columns && m_columns->held(column, m_row.fieldCount);
}

std::optional<QString> LogIndexRow::value(Column column) const
{
    if (!holds(column))
        return std::nullopt;
    return *m_row.column(CSVLogger::columnIndex(column));
}

namespace TimelineAnalysis {

LogIndex loadHistory(const AnalysisContext &context)
{
    LogIndex index;
    if (context.fromDemo) {
        for (qsizetype i = 0; i < context.demoRows.size(); ++i) {
            const LoggedRow &row = context.demoRows.at(i);
            if (!row.row.videoId.isEmpty())
                index.insert(row.row.videoId, LogIndexRow(row, i));
        }
        return index;
    }
    if (context.libraryEntries)
        return indexOfEntries(*context.libraryEntries);

    // Rows as every log reader splits them: a doubled quote is one quote, and a row an earlier
    // version split at a comma is put back into its columns.
    std::shared_ptr<const LogColumns> columns;
    bool placedAsWritten = false;
    index.reserve(CSVLogger::detail::countLines(context.logPath));
    const auto startOver = [&] {
        index.clear();
        columns.reset();
    };
    const bool read = CSVLogger::detail::forEachLoggedRow(
        context.logPath, startOver, [&](LoggedRow &&fields, qsizetype lineIndex, const LogColumns &header) {
            if (!columns) {
                columns = std::make_shared<const LogColumns>(header);
                placedAsWritten = placesAsWritten(*columns);
            }
            if (!columns->namesVideoId())
                return;
            const qsizetype fieldCount = fields.fieldCount;
            // The reader places fields as the log writes its columns; another header moves them.
            LoggedRow row = placedAsWritten ? std::move(fields) : columns->row(fields.fields());
            if (!columns->held(Column::VideoId, fieldCount) || row.row.videoId.isEmpty())
                return;
            unguardShownTexts(row.row);
            QString id = row.row.videoId;
            // Built in its place: a later row of the id replaces the earlier one.
            index.emplace(std::move(id), std::move(row), lineIndex, columns);
        });
    if (!read)
        return {};
    return index;
}

QString baseNameKey(const QString &filename)
{
    qsizetype from = 0;
    qsizetype to = filename.size();
    while (from < to && filename.at(from) == u'"')
        ++from;
    while (to > from && filename.at(to - 1) == u'"')
        --to;
    return PathText::withoutExtension(filename.sliced(from, to - from)).toLower();
}

LogIndex baseNameIndex(const LogIndex &index)
{
    // Of rows that share a key the later row of the log wins (the index itself has no order).
    LogIndex byBaseName;
    byBaseName.reserve(index.size());
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        const LogIndexRow &row = it.value();
        if (!row.holds(Column::Filename))
            continue;
        const QString key = baseNameKey(row.logged().row.filename);
        if (key.isEmpty())
            continue;
        const auto held = byBaseName.find(key);
        if (held == byBaseName.end())
            byBaseName.insert(key, row);
        else if (held->order() < row.order())
            *held = row;
    }
    return byBaseName;
}

} // namespace TimelineAnalysis
