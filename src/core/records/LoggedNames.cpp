#include "core/records/LoggedNames.h"

#include <algorithm>

LoggedNames::LoggedNames(std::initializer_list<QString> names)
{
    for (const QString &name : names)
        add(name);
}

LoggedNames::LoggedNames(const QSet<QString> &names)
{
    for (const QString &name : names)
        add(name);
}

quint64 LoggedNames::hashOf(QStringView name)
{
    return quint64(qHash(name, size_t(0x51ed270b27a3c5d9ULL)));
}

void LoggedNames::add(const QString &filename)
{
    if (filename.isEmpty())
        return;
    m_added.insert(hashOf(filename));
    if (filename.contains(QLatin1Char('\'')))
        m_added.insert(hashOf(QString(filename).remove(QLatin1Char('\''))));
}

void LoggedNames::addMany(qsizetype count, const std::function<QStringView(qsizetype)> &nameAt)
{
    std::vector<quint64> table;
    table.reserve(size_t(tableSize() + count));
    if (m_table)
        table.assign(m_table->cbegin(), m_table->cend());
    QString withoutApostrophes;
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView name = nameAt(i);
        if (name.isEmpty())
            continue;
        table.push_back(hashOf(name));
        if (name.contains(QLatin1Char('\''))) {
            withoutApostrophes = name.toString().remove(QLatin1Char('\''));
            table.push_back(hashOf(withoutApostrophes));
        }
    }
    std::sort(table.begin(), table.end());
    table.erase(std::unique(table.begin(), table.end()), table.end());
    // A copy only for room worth giving back: a folded log's names are nearly all distinct, and
    // the copy stood beside the table while the list was prepared.
    if (table.capacity() - table.size() > table.size() / 16)
        table.shrink_to_fit();
    m_table = std::make_shared<const std::vector<quint64>>(std::move(table));
}

bool LoggedNames::contains(QStringView name) const
{
    const quint64 hash = hashOf(name);
    return (m_table && std::binary_search(m_table->cbegin(), m_table->cend(), hash)) || m_added.contains(hash);
}

void LoggedNames::unite(const LoggedNames &other)
{
    if (other.isEmpty() || m_table == other.m_table) {
        m_added.unite(other.m_added);
        return;
    }
    // The smaller side's hashes are inserted one by one: a read of a few appended rows added to a
    // million names copies nothing of the million.
    if (other.tableSize() > tableSize()) {
        LoggedNames smaller = std::exchange(*this, other);
        insertAll(smaller);
    } else {
        insertAll(other);
    }
}

void LoggedNames::insertAll(const LoggedNames &other)
{
    if (other.m_table)
        for (const quint64 hash : *other.m_table)
            m_added.insert(hash);
    m_added.unite(other.m_added);
}
