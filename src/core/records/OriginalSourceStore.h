#pragma once

#include "core/records/OriginalSource.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

class Library;

// The original-source records of the library, one per file, keyed by the file's video id or by
// "filename::" and its file name. On disk they are an append-only event log in JSON Lines
// ({"key", "ts", "data"} a line, in <library>/_library/Corvantis_origins.json); the later line
// of a key wins on replay (two edits share a second, and the clock can go back). Every change is on disk when its call returns.
//
// One mutex guards the file and the in-memory records, so calls from any thread never
// interleave and a look-up never sees a half-replaced table; every change of the file also holds
// its advisory lock between processes (FileLock), so another copy's change is never lost.
class OriginalSourceStore
{
public:
    // Loads the store file of `library`, which outlives the store. The library owns the
    // application's store; tests make their own over a temporary home.
    explicit OriginalSourceStore(const Library &library);
    OriginalSourceStore(const OriginalSourceStore &) = delete;
    OriginalSourceStore &operator=(const OriginalSourceStore &) = delete;

    // The library's store file; follows a change of library folder at once.
    QString filePath() const;
    // The store file of the library at `libraryFolder`.
    static QString filePathIn(const QString &libraryFolder);

    // The record under the video id when one is given and stored (an empty id is looked up as
    // it is), else lookupFilename() when a file name is given, else nothing.
    std::optional<OriginalSource> lookup(const std::optional<QString> &videoId,
                                         const std::optional<QString> &filename) const;
    // The record under "filename::" + name, else under the bare name (older stores), else nothing.
    std::optional<OriginalSource> lookupFilename(const QString &filename) const;
    // A copy of every current record by key.
    QHash<QString, OriginalSource> cache() const;

    // Saves the record under the key as one appended, fsynced line. Returns whether the line
    // reached the disk; only then does the record become the key's current one.
    bool appendEvent(const QString &key, const OriginalSource &source);

    // Rewrites the file atomically without the key's lines, then forgets the key. The rewrite
    // keeps every other line, those it cannot read (a newer version's) included. False when the file
    // could not be rewritten: the file and the record then stay as they were.
    bool deleteKey(const QString &key);

    // Appends the events of file-synchronisation conflict copies of the store found in
    // <libraryFolder>/_library to that folder's store, moves each merged copy to
    // _library/_conflicts, and reloads when there was any copy. A copy's event goes in only when
    // it is newer (by its time stamp) than the store's latest of its key, so it never undoes an edit.
    void mergeConflictCopies(const QString &libraryFolder);

    // Replaces the records with the library's store file replayed (migrating the older
    // whole-file format in place). Whoever changes the library folder calls it afterwards.
    void load();

    // Time stamps of appended events come from this clock (UTC); tests pin it.
    void setClockForTesting(std::function<QDateTime()> clock);

private:
    std::optional<OriginalSource> findLocked(const QString &key) const;
    std::optional<OriginalSource> findFilenameLocked(const QString &filename) const;
    void loadLocked();
    bool migrateFromLegacyLocked(const QByteArray &contents);
    QString nowStamp() const;

    const Library &m_library;
    mutable QMutex m_mutex;
    QHash<QString, OriginalSource> m_cache;
    std::function<QDateTime()> m_clock;
};
