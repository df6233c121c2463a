#pragma once

#include "core/base/ReadyLatch.h"
#include "core/records/OriginalSource.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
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
//
// The file is read and replayed on a worker (10,000 records take a good part of a second). A
// change made meanwhile goes to the disk at once and is laid over what the load read, unless the
// load read it already; a look-up made meanwhile waits for the load, running it on its own thread
// when no worker has taken it yet. The GUI thread should not ask before whenLoaded().
class OriginalSourceStore
{
public:
    // Starts loading the store file of `library`, which outlives the store. The library owns the
    // application's store; tests make their own over a temporary home.
    explicit OriginalSourceStore(const Library &library);
    ~OriginalSourceStore();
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
    // Changes whenever the current records do: what a caller worked out from cache() holds while
    // this stays the same.
    quint64 recordsVersion() const;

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
    // whole-file format in place), on a worker; look-ups wait for it. Whoever changes the library
    // folder calls it afterwards.
    void loadInBackground();
    // loadInBackground(), returning once the records are in.
    void load();
    // Whether the records are in: until then a look-up waits.
    bool isLoaded() const;
    // Finishes when the records of the latest load are in (at once when they are).
    QFuture<void> whenLoaded() const;

    // Time stamps of appended events come from this clock (UTC); tests pin it.
    void setClockForTesting(std::function<QDateTime()> clock);
    // Runs on the loader between its read of the file and taking in what it read, so that a test
    // can change the store while a load is under way.
    void setLoadPauseForTesting(std::function<void()> pause);

private:
    // A change made while a load is under way, laid over what the load read. `written` orders
    // it among the changes of the file this process made (m_written).
    struct Change
    {
        quint64 written = 0;
        QString key;
        std::optional<OriginalSource> source; // nothing: the key was deleted
    };

    std::optional<OriginalSource> findLocked(const QString &key) const;
    std::optional<OriginalSource> findFilenameLocked(const QString &filename) const;
    std::unique_lock<QMutex> lockLoaded() const;
    void startLoadLocked();
    void runLoad(quint64 generation, const QString &path, const std::function<QDateTime()> &clock);
    void noteChangeLocked(const QString &key, const std::optional<OriginalSource> &source);
    QString nowStamp() const;

    const Library &m_library;
    mutable QMutex m_mutex;
    QHash<QString, OriginalSource> m_cache;
    std::function<QDateTime()> m_clock;
    std::function<void()> m_loadPause;

    // The latest load; one that a later one replaced takes nothing in.
    quint64 m_generation = 0;
    quint64 m_recordsVersion = 0;
    bool m_loaded = false;
    QList<Change> m_changes;
    QFuture<void> m_loading;
    QList<QFuture<void>> m_loads; // every load that may still run, waited for on destruction
    mutable ReadyLatch m_whenLoaded;
    // Counts this process's changes of the file, each taken while holding the file's lock: a
    // load that read the file when it stood at N holds every change up to N.
    std::atomic<quint64> m_written{0};
};
