#pragma once

#include <QList>
#include <QSet>
#include <QUuid>

#include <vector>

class EntryStore;

// The history list's checks, by position in its entries: checking every shown row of a
// million-row log sets a million bits, where a set of ids made a million hashed inserts on the
// GUI thread. A check whose entry is not loaded (an entry gone from the log, an id checked before
// its entry was read) is kept by id, and finds its entry again when the entries change.
class HistoryChecks
{
public:
    // Every check, loaded or not.
    qsizetype size() const { return m_count + m_away.size(); }
    bool isEmpty() const { return size() == 0; }
    // The checked entries among those loaded.
    qsizetype loadedCount() const { return m_count; }
    bool at(qsizetype position) const { return position < qsizetype(m_on.size()) && m_on[size_t(position)]; }
    bool isAway(const QUuid &id) const { return m_away.contains(id); }

    // Each answers whether a check changed.
    bool set(qsizetype position, bool on);
    bool setAway(const QUuid &id, bool on);
    // `positions`: distinct positions among `size` entries. When they are all of them (nothing
    // searched or filtered), the bits are set whole, without a look at each position.
    bool setAll(const QList<qint32> &positions, bool on, qsizetype size);
    bool clear();
    // Whether every one of `positions` is checked; false for none.
    bool allOf(const QList<qint32> &positions) const;

    // The entries grew by `added` rows at the top into `after`, the rest where they were: a
    // new row comes unchecked, unless its id was checked while away.
    void grew(const EntryStore &after, qsizetype added);
    // `after` replaces `before`: each check follows its entry's id, and stays away when no
    // entry of `after` has it. A new entry comes unchecked.
    void carry(const EntryStore &before, const EntryStore &after);

    // The checked ids: made when asked, one insert per check.
    QSet<QUuid> ids(const EntryStore &entries) const;

private:
    std::vector<bool> m_on;
    qsizetype m_count = 0;
    QSet<QUuid> m_away;
};
