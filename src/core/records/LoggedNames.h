#pragma once

#include <QSet>
#include <QString>

#include <initializer_list>

// The names the log's rows give their files, as logged and without apostrophes (the form the
// file lookup also accepts): a file of one of these names belongs to its row, and the lookup
// never hands it to another row as that row's renamed file.
//
// Kept as 64-bit hashes of the names: a library of a million rows holds a million names, and
// their texts are in the entries already. Two names share a hash once in about 10^19 pairs; the
// cost of one that did is a renamed file not offered for its row, never a file given to the
// wrong one.
class LoggedNames
{
public:
    LoggedNames() = default;
    LoggedNames(std::initializer_list<QString> names); // NOLINT(google-explicit-constructor)
    LoggedNames(const QSet<QString> &names);            // NOLINT(google-explicit-constructor)

    // Adds the name and its form without apostrophes; an empty name is not one.
    void add(const QString &filename);
    bool contains(const QString &name) const { return m_hashes.contains(hashOf(name)); }
    void reserve(qsizetype count) { m_hashes.reserve(count); }
    // Adds the names of `other`.
    void unite(const LoggedNames &other) { m_hashes.unite(other.m_hashes); }
    bool isEmpty() const { return m_hashes.isEmpty(); }

private:
    static quint64 hashOf(const QString &name);
    void insert(const QString &name) { m_hashes.insert(hashOf(name)); }

    QSet<quint64> m_hashes;
};
