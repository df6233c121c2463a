#include "core/timeline/LogIndex.h"

#include "core/records/CSVLogger.h"
#include "core/records/CSVLogScan.h"
#include "core/timeline/PathText.h"

#include <utility>

namespace {

const QString kVideoId = QStringLiteral("video_id");
const QString kFilename = QStringLiteral("filename");
// Columns of outside text that the log writes with its formula guard.
const QStringList kGuardedTexts{QStringLiteral("display_name"), QStringLiteral("title"),
                                QStringLiteral("project_tag")};

std::shared_ptr<const LogIndexRow::Columns> columnsOf(const QStringList &names)
{
    auto columns = std::make_shared<LogIndexRow::Columns>();
    columns->reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        columns->insert(names.at(i), i); // a repeated name keeps its later position
    return columns;
}

// The library's entries (newest first) as rows of the log's ten columns; their texts are shared,
// not copied.
LogIndex indexOfEntries(const QList<HistoryEntry> &entries)
{
    static const std::shared_ptr<const LogIndexRow::Columns> columns =
        columnsOf(QString(CSVLogger::header).split(u','));
    LogIndex index;
    index.reserve(entries.size());
    // Oldest first, so that of entries sharing an id the later one is kept.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const HistoryEntry &entry = entries.at(i);
        if (entry.videoId.isEmpty())
            continue;
        index.insert(entry.videoId,
                     LogIndexRow(columns,
                            {entry.date, entry.username, entry.displayName, entry.title, entry.url, entry.uploadDate,
                             entry.videoId, entry.filename, entry.projectTag, entry.sha256},
                            entries.size() - i));
    }
    return index;
}

} // namespace

LogIndexRow::LogIndexRow(std::shared_ptr<const Columns> columns, QStringList fields, qsizetype order)
    : m_columns(std::move(columns))
    , m_fields(std::move(fields))
    , m_order(order)
{
}

LogIndexRow LogIndexRow::fromTable(const QMap<QString, QString> &table, qsizetype order)
{
    return LogIndexRow(columnsOf(table.keys()), table.values(), order);
}

bool LogIndexRow::contains(const QString &column) const
{
    if (!m_columns)
        return false;
    const auto found = m_columns->constFind(column);
    return found != m_columns->cend() && *found < m_fields.size();
}

QString LogIndexRow::value(const QString &column) const
{
    if (!m_columns)
        return {};
    const auto found = m_columns->constFind(column);
    return found != m_columns->cend() ? m_fields.value(*found) : QString();
}

namespace TimelineAnalysis {

LogIndex loadHistory(const AnalysisContext &context)
{
    LogIndex index;
    if (context.fromDemo) {
        for (qsizetype i = 0; i < context.demoRows.size(); ++i) {
            const QMap<QString, QString> &table = context.demoRows.at(i);
            const QString id = table.value(kVideoId);
            if (!id.isEmpty())
                index.insert(id, LogIndexRow::fromTable(table, i));
        }
        return index;
    }
    if (context.libraryEntries)
        return indexOfEntries(*context.libraryEntries);

    // Rows as every log reader splits them: a doubled quote is one quote, and a row an earlier
    // version split at a comma is put back into its columns.
    std::shared_ptr<const LogIndexRow::Columns> columns;
    qsizetype idAt = -1;
    qsizetype filenameAt = -1;
    QList<qsizetype> guardedAt;
    CSVLogger::detail::RowReader reader;
    QStringList fields;
    index.reserve(CSVLogger::detail::countLines(context.logPath));
    const auto takeColumns = [&](const QStringList &names) {
        columns = columnsOf(names);
        idAt = columns->value(kVideoId, -1);
        filenameAt = columns->value(kFilename, -1);
        for (const QString &name : kGuardedTexts) {
            if (columns->contains(name))
                guardedAt.append(columns->value(name));
        }
    };
    const bool read = CSVLogger::detail::forEachLine(
        context.logPath, CSVLogger::detail::BadUtf8::Replace, [&](QByteArrayView line, qsizetype lineIndex) {
            if (line.isEmpty())
                return;
            if (lineIndex == 0) {
                reader.parse(line, fields);
                takeColumns(fields);
                return;
            }
            // A log whose header was deleted has the columns the log writes.
            if (!columns)
                takeColumns(QString(CSVLogger::header).split(u','));
            if (line.isEmpty() || idAt < 0)
                return;
            reader.parse(line, fields);
            if (idAt >= fields.size() || fields.at(idAt).isEmpty())
                return;
            if (filenameAt >= 0 && filenameAt < fields.size())
                fields[filenameAt] = CSVLogger::unguardFilename(std::move(fields[filenameAt]));
            for (const qsizetype at : guardedAt) {
                if (at < fields.size())
                    fields[at] = CSVLogger::unguard(std::move(fields[at]));
            }
            const QString id = fields.at(idAt);
            index.insert(id, LogIndexRow(columns, std::exchange(fields, QStringList()), lineIndex));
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
        if (!row.contains(kFilename))
            continue;
        const QString key = baseNameKey(row.value(kFilename));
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
