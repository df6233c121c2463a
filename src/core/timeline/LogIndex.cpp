#include "core/timeline/LogIndex.h"

#include "core/base/ResidentMemory.h"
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

using Rows = LogIndexRow::Rows;

// Rows the index shares in runs of this many: one allocation per run, not per row.
constexpr qsizetype kRowsOfRun = 1024;

// Each of `rows` under its id, of rows sharing an id the later one.
void addRows(LogIndex &index, const std::shared_ptr<const Rows> &rows)
{
    for (qsizetype i = 0; i < qsizetype(rows->logged.size()); ++i)
        index.insert(rows->logged[size_t(i)].row.videoId, LogIndexRow(rows, i));
}

// Adds `row` to the run of rows being gathered in log order (begun when there is none); a full
// run goes into the index.
void addInRun(LogIndex &index, std::shared_ptr<Rows> &run, LoggedRow row, qsizetype order)
{
    if (!run) {
        run = std::make_shared<Rows>();
        run->logged.reserve(kRowsOfRun);
        run->orders.reserve(kRowsOfRun);
        run->columns = writtenColumns();
    }
    run->logged.push_back(std::move(row));
    run->orders.push_back(order);
    if (qsizetype(run->logged.size()) == kRowsOfRun)
        addRows(index, std::exchange(run, nullptr));
}

// The run being gathered into the index, when one is.
void endRun(LogIndex &index, std::shared_ptr<Rows> &run)
{
    if (run)
        addRows(index, std::exchange(run, nullptr));
}

// The library's entries (newest first) as rows of the log; their texts are shared, not copied.
LogIndex indexOfEntries(const EntryStore &entries)
{
    LogIndex index;
    index.reserve(entries.size());
    std::shared_ptr<Rows> run;
    // Oldest first, so that of entries sharing an id the later one is kept.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const HistoryEntry &entry = entries.at(i);
        if (entry.videoId.isEmpty())
            continue;
        LoggedRow row{.downloadDate = entry.date,
                      .row = {.handle = entry.username,
                              .displayName = entry.displayName,
                              .title = entry.title,
                              .url = entry.url,
                              .uploadDate = entry.uploadDate,
                              .videoId = entry.videoId,
                              .filename = entry.filename,
                              .projectTag = entry.projectTag,
                              .sha256 = entry.sha256}};
        addInRun(index, run, std::move(row), entries.size() - i);
    }
    endRun(index, run);
    return index;
}

// A run of one row.
std::shared_ptr<const Rows> oneRow(LoggedRow row, qsizetype order, std::shared_ptr<const LogColumns> columns)
{
    auto rows = std::make_shared<Rows>();
    rows->logged.push_back(std::move(row));
    rows->orders.push_back(order);
    rows->columns = columns ? std::move(columns) : writtenColumns();
    return rows;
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
    : m_rows(oneRow(std::move(row), order, std::move(columns)))
{
}

const LoggedRow &LogIndexRow::logged() const
{
    static const LoggedRow none;
    return m_rows ? m_rows->logged[size_t(m_at)] : none;
}

bool LogIndexRow::holds(Column column) const
{
    return m_rows && m_rows->columns->held(column, logged().fieldCount);
}

std::optional<QString> LogIndexRow::value(Column column) const
{
    if (!holds(column))
        return std::nullopt;
    return *logged().column(CSVLogger::columnIndex(column));
}

namespace TimelineAnalysis {

LogIndex loadHistory(const AnalysisContext &context)
{
    LogIndex index;
    if (context.fromDemo) {
        std::shared_ptr<Rows> run;
        for (qsizetype i = 0; i < context.demoRows.size(); ++i) {
            const LoggedRow &row = context.demoRows.at(i);
            if (!row.row.videoId.isEmpty())
                addInRun(index, run, row, i);
        }
        endRun(index, run);
        return index;
    }
    if (context.libraryEntries)
        return indexOfEntries(*context.libraryEntries);

    // Rows as every log reader splits them: a doubled quote is one quote, and a row an earlier
    // version split at a comma is put back into its columns. Each part's rows are typed where
    // they were read, on several threads; here they are only keyed, in file order.
    std::shared_ptr<const LogColumns> columns;
    // Each slot's rows and their ids, the ids copied where the rows' texts were just written, so
    // that keying a row here moves its id instead of sharing it with the reading thread.
    struct Made
    {
        std::shared_ptr<Rows> rows;
        std::vector<QString> ids;
    };
    std::vector<Made> made(static_cast<size_t>(CSVLogger::detail::loggedPartSlots()));
    index.reserve(CSVLogger::detail::countLines(context.logPath));
    const auto startOver = [&] {
        index.clear();
        columns.reset();
    };
    const auto prepare = [&made](qsizetype slot, CSVLogger::detail::LoggedRowsOfPart &part, const LogColumns &header) {
        Made &into = made[size_t(slot)];
        into.rows = std::make_shared<Rows>();
        into.ids.clear();
        if (!header.namesVideoId())
            return;
        // The reader places fields as the log writes its columns; another header moves them.
        const bool placedAsWritten = placesAsWritten(header);
        Rows &rows = *into.rows;
        rows.logged.reserve(part.rows.size());
        // Fresh for every part, and nearly every row is kept: backed at once, not page by page.
        ResidentMemory::populate(rows.logged.data(), qsizetype(rows.logged.capacity() * sizeof(LoggedRow)));
        rows.orders.reserve(part.rows.size());
        into.ids.reserve(part.rows.size());
        for (auto &[fields, line] : part.rows) {
            const qsizetype fieldCount = fields.fieldCount;
            LoggedRow row = placedAsWritten ? std::move(fields) : header.row(fields.fields());
            if (!header.held(Column::VideoId, fieldCount) || row.row.videoId.isEmpty())
                continue;
            unguardShownTexts(row.row);
            into.ids.push_back(row.row.videoId);
            rows.logged.push_back(std::move(row));
            rows.orders.push_back(line);
        }
    };
    const auto take = [&](qsizetype slot, CSVLogger::detail::LoggedRowsOfPart &, qsizetype base, const LogColumns &header) {
        Made &from = made[size_t(slot)];
        const std::shared_ptr<Rows> rows = std::move(from.rows);
        if (!columns)
            columns = std::make_shared<const LogColumns>(header);
        rows->columns = columns;
        for (qsizetype &order : rows->orders)
            order += base;
        // A later row of an id replaces the earlier one.
        for (qsizetype i = 0; i < qsizetype(from.ids.size()); ++i)
            index.emplace(std::move(from.ids[size_t(i)]), rows, i);
    };
    if (!CSVLogger::detail::forEachLoggedPart(context.logPath, startOver, prepare, take))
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
