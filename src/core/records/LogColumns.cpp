#include "core/records/LogColumns.h"

namespace {

const QStringList &writtenNames()
{
    static const QStringList names = QString(CSVLogger::header).split(u',');
    return names;
}

} // namespace

LogColumns::LogColumns()
{
    for (qsizetype i = 0; i < CSVLogger::columnCount; ++i)
        m_at[size_t(i)] = i;
}

LogColumns::LogColumns(const QStringList &names)
{
    m_at.fill(-1);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const qsizetype column = writtenNames().indexOf(names.at(i));
        if (column >= 0)
            m_at[size_t(column)] = i; // a repeated name keeps its later position
    }
    for (qsizetype i = 0; i < CSVLogger::columnCount; ++i)
        m_written = m_written && m_at[size_t(i)] == i;
}

LoggedRow LogColumns::row(QStringList fields) const
{
    if (m_written)
        return LoggedRow::fromFields(std::move(fields));
    LoggedRow out;
    out.fieldCount = fields.size();
    for (qsizetype i = 0; i < CSVLogger::columnCount; ++i) {
        const qsizetype at = m_at[size_t(i)];
        if (at >= 0 && at < fields.size())
            *out.column(i) = std::move(fields[at]);
    }
    return out;
}

bool LogColumns::held(CSVLogger::Column column, qsizetype fieldCount) const
{
    const qsizetype at = m_at[size_t(CSVLogger::columnIndex(column))];
    return at >= 0 && at < fieldCount;
}

bool LogColumns::namesVideoId() const
{
    return m_at[size_t(CSVLogger::columnIndex(CSVLogger::Column::VideoId))] >= 0;
}
