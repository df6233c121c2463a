#pragma once

#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Which files the download log records under which video id, for the append's duplicate test:
// the log is not read again for every download. Built while the library reads its log, and kept
// in step by the appends of this process.
//
// It answers only while the log is the file it was built from: every change leaves a new stamp
// (size, modification time, inode), and a stamp that differs (another copy of the application
// wrote, a rewrite ran) means the log must be searched instead. It keeps only a hash per
// (id, file name), so a hit may be a collision: it says "perhaps logged", and the caller then
// searches the log for the exact row; a miss is certain. Not thread-safe: the library hands it
// out under the log's lock.
//
// A whole read's keys are one sorted table, made in one sort by the reader; rows added one by one
// (this process's appends) go to a small set beside it, so an append never copies the table.
class LoggedFiles
{
public:
    struct Stamp
    {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        bool operator==(const Stamp &) const = default;
    };
    // The file's stamp now; none when it cannot be read.
    static std::optional<Stamp> stampOf(const QString &path);
    // The stamp of a file's status as fstat() or stat() gave it.
    static Stamp stampOf(const struct stat &status);

    // The key of a row from the UTF-8 of its trimmed video id and its trimmed file name as stored.
    // A log's bytes are read as valid UTF-8, so its rows are keyed without decoding them.
    static size_t keyOf(QByteArrayView videoId, QByteArrayView storedFilename);

    // A row of the log: its trimmed video id and its trimmed file name as stored.
    void add(QStringView videoId, QStringView storedFilename);
    // Adds the keys (keyOf) of many rows, those with a video id, at once.
    void addKeys(std::vector<size_t> keys);
    // Adds the rows of `other` (the rows of another part of the same log, or of rows appended).
    void unite(const LoggedFiles &other);
    // Whether a row with this id may name the file stored as `storedName`.
    bool mayHold(QStringView videoId, QStringView storedName) const;
    qsizetype size() const { return tableSize() + m_added.size(); }

    // The log as it was when the rows were read; none when they do not describe one file state
    // (it changed during the read, or its last row was cut short).
    std::optional<Stamp> stamp;

private:
    static size_t keyOf(QStringView videoId, QStringView storedFilename);
    bool holds(size_t key) const;
    qsizetype tableSize() const { return m_table ? qsizetype(m_table->size()) : 0; }

    std::shared_ptr<const std::vector<size_t>> m_table; // sorted, distinct
    QSet<size_t> m_added;                               // none of them in the table
};
