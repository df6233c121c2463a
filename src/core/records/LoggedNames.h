#pragma once

#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

// The names the log's rows give their files, as logged and without apostrophes (the form the
// file lookup also accepts): a file of one of these names belongs to its row, and the lookup
// never hands it to another row as that row's renamed file.
//
// Kept as 64-bit hashes of the names' UTF-8: a library of a million rows holds a million names,
// and their texts are in the entries already, as valid UTF-8, so they are keyed without decoding. Two names share a hash once in about 10^19 pairs; the
// cost of one that did is a renamed file not offered for its row, never a file given to the
// wrong one.
//
// A whole log's names are one sorted table, shared by every copy and never changed; names added
// one by one (rows appended since) go to a small set beside it. A copy held by a list therefore
// costs nothing, and the library adding an appended row's name copies only the small set, never
// the million.
class LoggedNames
{
public:
    LoggedNames() = default;
    LoggedNames(std::initializer_list<QString> names); // NOLINT(google-explicit-constructor)
    LoggedNames(const QSet<QString> &names);            // NOLINT(google-explicit-constructor)

    // Adds the name and its form without apostrophes; an empty name is not one.
    void add(const QString &filename);
    // add() for the names nameAt(0) to nameAt(count - 1), given as valid UTF-8, into one table
    // made at once. A name handed over is only read before the next one is asked for.
    void addMany(qsizetype count, const std::function<QByteArrayView(qsizetype)> &nameAt);
    // The names whose hashes are `hashes` (hashOf of each name, otherHashOf of those that have
    // one), in any order and repeated or not: a reader that hashed its rows' names as it read
    // them hands them over without their texts being read again.
    static LoggedNames ofHashes(std::vector<quint64> hashes);
    // The hash a name (valid UTF-8) is kept by.
    static quint64 hashOf(QByteArrayView utf8);
    // The hash of the name's form without apostrophes, when it holds any.
    static std::optional<quint64> otherHashOf(QByteArrayView utf8);
    bool contains(QStringView name) const;
    // contains() for a name given as valid UTF-8.
    bool containsUtf8(QByteArrayView name) const;
    // Adds the names of `other`: its table is taken as it stands when it is the larger.
    void unite(const LoggedNames &other);
    bool isEmpty() const { return tableSize() == 0 && m_added.isEmpty(); }

private:
    // Makes `table` the sorted table of distinct hashes.
    void setTable(std::vector<quint64> &&table);
    // Whether the sorted `table` holds `hash`.
    static bool inTable(const std::vector<quint64> &table, quint64 hash);
    qsizetype tableSize() const { return m_table ? qsizetype(m_table->size()) : 0; }
    void insertAll(const LoggedNames &other);

    std::shared_ptr<const std::vector<quint64>> m_table; // sorted, distinct
    QSet<quint64> m_added;
};
