/*
 * Holds a check as a bit at its entry's position or, when no loaded entry carries its id, as an id
 * in a set. The count of set bits is kept beside the bits, so code that flips a bit adjusts the
 * count too, and bulk changes are detected by comparing counts. Bits know nothing of ids: after
 * the entries change, grew() or carry() has to run before positions are used again.
 */
#include "core/history/HistoryChecks.h"

#include "core/records/EntryStore.h"

#include <algorithm>

bool HistoryChecks::set(qsizetype position, bool on)
{
    // A position past the end already reads as unchecked, so only a check makes the bits grow.
    if (position >= qsizetype(m_on.size())) {
        if (!on)
            return false;
        m_on.resize(size_t(position) + 1, false);
    }
    // A proxy into the vector, not a copy: assigning to it writes the bit.
    auto bit = m_on[size_t(position)];
    if (bit == on)
        return false;
    bit = on;
    m_count += on ? 1 : -1;
    return true;
}

bool HistoryChecks::setAway(const QUuid &id, bool on)
{
    if (!on)
        return m_away.remove(id);
    if (m_away.contains(id))
        return false;
    m_away.insert(id);
    return true;
}

bool HistoryChecks::setAll(const QList<qint32> &positions, bool on, qsizetype size)
{
    // One call moves bits in a single direction, so an equal count means that no bit changed.
    const qsizetype before = m_count;
    if (positions.size() == size) {
        m_on.assign(size_t(size), on);
        m_count = on ? size : 0;
        return m_count != before;
    }
    if (on && !positions.isEmpty()) {
        // Growing to the highest position here leaves the loop's skip to unchecking, where a
        // missing bit is already off.
        const qsizetype last = *std::max_element(positions.cbegin(), positions.cend());
        if (last >= qsizetype(m_on.size()))
            m_on.resize(size_t(last) + 1, false);
    }
    for (const qsizetype position : positions) {
        if (position >= qsizetype(m_on.size()))
            continue;
        auto bit = m_on[size_t(position)];
        if (bit != on) {
            bit = on;
            m_count += on ? 1 : -1;
        }
    }
    return m_count != before;
}

bool HistoryChecks::clear()
{
    if (isEmpty())
        return false;
    std::fill(m_on.begin(), m_on.end(), false);
    m_count = 0;
    m_away.clear();
    return true;
}

bool HistoryChecks::allOf(const QList<qint32> &positions) const
{
    // With distinct positions, five of them against three checks cannot all be checked.
    if (positions.isEmpty() || positions.size() > m_count)
        return false;
    return std::all_of(positions.cbegin(), positions.cend(), [this](qsizetype position) { return at(position); });
}

void HistoryChecks::grew(const EntryStore &after, qsizetype added)
{
    // No bits at all read as all unchecked, which spares the shift; set() below grows them again
    // if needed.
    if (m_count == 0)
        m_on.clear();
    else if (added > 0)
        m_on.insert(m_on.begin(), size_t(added), false);
    if (m_away.isEmpty())
        return;
    for (qsizetype i = 0; i < std::min(added, after.size()); ++i) {
        if (m_away.remove(after.id(i)))
            set(i, true);
    }
}

void HistoryChecks::carry(const EntryStore &before, const EntryStore &after)
{
    if (isEmpty()) {
        m_on.clear();
        return;
    }
    // Taken before the bits are reassigned, because it reads them by the old positions.
    QSet<QUuid> wanted = ids(before);
    m_on.assign(size_t(after.size()), false);
    m_count = 0;
    QSet<QUuid> found;
    for (qsizetype i = 0; i < after.size(); ++i) {
        const QUuid id = after.id(i);
        if (wanted.contains(id)) {
            m_on[size_t(i)] = true;
            ++m_count;
            found.insert(id);
        }
    }
    // Removed only after the loop, so that an id held by two rows checks both.
    for (const QUuid &id : std::as_const(found))
        wanted.remove(id);
    m_away = std::move(wanted);
}

QSet<QUuid> HistoryChecks::ids(const EntryStore &entries) const
{
    QSet<QUuid> ids = m_away;
    if (m_count == 0)
        return ids;
    ids.reserve(size());
    // The bits may be fewer than the entries, or more.
    const qsizetype end = std::min(qsizetype(m_on.size()), entries.size());
    for (qsizetype i = 0; i < end; ++i) {
        if (m_on[size_t(i)])
            ids.insert(entries.id(i));
    }
    return ids;
}
