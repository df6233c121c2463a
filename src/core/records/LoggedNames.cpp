#include "core/records/LoggedNames.h"

#include "core/base/ByteRuns.h"
#include "core/base/Utf8Text.h"
#include "core/base/WordHash.h"

#include <QVarLengthArray>

#include <algorithm>
#include <optional>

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

namespace {

constexpr char kApostrophe = '\'';

// `name` without its apostrophes, in `into`'s room.
QByteArrayView withoutApostrophes(QByteArrayView name, QVarLengthArray<char, 256> &into)
{
    into.resize(name.size());
    const auto end = std::remove_copy(name.begin(), name.end(), into.begin(), kApostrophe);
    return QByteArrayView(into.data(), end - into.begin());
}

} // namespace

quint64 LoggedNames::hashOf(QByteArrayView utf8)
{
    // Asked of every row of a read: Qt's hash, made to withstand chosen keys, cost more than the
    // fold it keys.
    return WordHash::of(utf8, 0x51ed270b27a3c5d9ULL);
}

void LoggedNames::add(const QString &filename)
{
    Utf8Text::Room room;
    const std::optional<QByteArrayView> name = Utf8Text::of(filename, room);
    if (!name || name->isEmpty())
        return;
    m_added.insert(hashOf(*name));
    if (const std::optional<quint64> other = otherHashOf(*name))
        m_added.insert(*other);
}

void LoggedNames::addMany(qsizetype count, const std::function<QByteArrayView(qsizetype)> &nameAt)
{
    std::vector<quint64> table;
    table.reserve(size_t(tableSize() + count));
    if (m_table)
        table.assign(m_table->cbegin(), m_table->cend());
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView name = nameAt(i);
        if (name.isEmpty())
            continue;
        table.push_back(hashOf(name));
        if (const std::optional<quint64> other = otherHashOf(name))
            table.push_back(*other);
    }
    setTable(std::move(table));
}

LoggedNames LoggedNames::ofHashes(std::vector<quint64> hashes)
{
    LoggedNames names;
    names.setTable(std::move(hashes));
    return names;
}

std::optional<quint64> LoggedNames::otherHashOf(QByteArrayView utf8)
{
    if (!utf8.contains(kApostrophe))
        return std::nullopt;
    QVarLengthArray<char, 256> without;
    return hashOf(withoutApostrophes(utf8, without));
}

void LoggedNames::setTable(std::vector<quint64> &&table)
{
    ByteRuns::sort(table.data(), table.size(), 56, [](quint64 hash, int shift) { return (hash >> shift) & 0xff; },
                   std::less<quint64>());
    table.erase(std::unique(table.begin(), table.end()), table.end());
    // A copy only for room worth giving back: a folded log's names are nearly all distinct, and
    // the copy stood beside the table while the list was prepared.
    if (table.capacity() - table.size() > table.size() / 16)
        table.shrink_to_fit();
    m_table = std::make_shared<const std::vector<quint64>>(std::move(table));
}

bool LoggedNames::contains(QStringView name) const
{
    Utf8Text::Room room;
    const std::optional<QByteArrayView> utf8 = Utf8Text::of(name, room);
    return utf8 && containsUtf8(*utf8);
}

bool LoggedNames::containsUtf8(QByteArrayView name) const
{
    const quint64 hash = hashOf(name);
    return (m_table && inTable(*m_table, hash)) || m_added.contains(hash);
}

bool LoggedNames::inTable(const std::vector<quint64> &table, quint64 hash)
{
    // The hashes are spread evenly: a hash stands near the place its value gives it, a few
    // hundred entries away in a table of a million. The search steps out from there, and reads a
    // few neighbouring lines where halving the whole table read twenty lines far apart, which
    // made a list's look-ups of its listed names wait on memory.
    const size_t size = table.size();
    if (size == 0)
        return false;
    const size_t guess = size_t((static_cast<unsigned __int128>(hash) * size) >> 64);
    size_t low = guess;
    size_t high = guess + 1; // the hash lies in [low, high) once the step out ends
    for (size_t step = 1; low > 0 && table[low] > hash; step *= 2)
        low = low > step ? low - step : 0;
    for (size_t step = 1; high < size && table[high - 1] < hash; step *= 2)
        high = std::min(size, high + step);
    return std::binary_search(table.cbegin() + qsizetype(low), table.cbegin() + qsizetype(high), hash);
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
