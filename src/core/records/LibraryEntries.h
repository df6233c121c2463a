#pragma once

#include "core/base/ReadyLatch.h"
#include "core/records/EntryStore.h"
#include "core/records/HistoryEntry.h"
#include "core/records/LogReadMark.h"
#include "core/records/LogRow.h"
#include "core/records/LoggedFiles.h"
#include "core/records/LoggedNames.h"

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class DownloadLog;

// The history entries of one library's log, read on a worker thread and kept for the windows,
// with the look-ups by address and video id, the names the entries give their files and the
// project labels. A log that only grew is read from where the last read ended, and a row appended
// by this program is put in front at once, so that the cost of a change follows the change.
//
// Owned by the Library, which forwards to it. Everything but loggedFiles() belongs to the thread
// the object lives on (the GUI thread).
class LibraryEntries final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryEntries)

public:
    // Reads the log that `log` names at each read, so a folder switch applies to the next one.
    explicit LibraryEntries(DownloadLog &log, QObject *parent = nullptr);
    ~LibraryEntries() override;

    // Whether the entries of the current log have been read at least once.
    bool ready() const { return m_ready; }
    // Finishes when ready() turns true (at once when it already is); starts the first read of the
    // log when none was asked for yet.
    QFuture<void> whenReady();
    // Newest first, as HistoryEntries::loadEntries gives them; empty until ready.
    const EntryStore &entries() const { return m_entries; }
    // Until the first whole read of a long log is ready: its newest rows, read first, that the
    // whole read shows too (HistoryEntries::loadNewestEntriesFrom), so that a window can show them
    // at once. The whole read gives those rows the same ids. Nothing looks anything up in them.
    const EntryStore &newest() const { return m_newest; }
    // The first whole read's entries while their look-ups are made, the ids of the newest rows
    // carried: entries() shares their rows once ready, unless a write came between. A window
    // prepares what it shows of them meanwhile; nothing looks anything up in them. Else empty.
    const EntryStore &unindexed() const { return m_unindexed; }
    // The names unindexed() give their files, as loggedFileNames() will hold them once ready: made
    // once, for the look-ups and for whoever prepares the entries meanwhile. Invalid when
    // unindexed() is empty.
    QFuture<LoggedNames> unindexedFileNames() const { return m_unindexedNames; }
    std::optional<HistoryEntry> entryForURL(const QString &url) const;
    std::optional<HistoryEntry> entryForVideoId(const QString &videoId) const;
    const LoggedNames &loggedFileNames() const { return m_index.fileNames; }
    const QStringList &projectLabels() const { return m_labels; }
    // The files the current log records, for the append's duplicate test (any thread).
    std::shared_ptr<LoggedFiles> loggedFiles() const;

    // Reads the log again off this thread; changed() follows.
    void reload();
    // Reads the log again once the changes pause.
    void reloadSoon();
    // Puts a row just appended to the log in front of the entries; the read that follows
    // replaces it.
    void addAppended(const LoggedRow &row);
    // Drops the entries of the library that was left (a folder switch), without a signal: the
    // owner announces the switch first, then the entries, then asks for a read.
    void forget();

    quint64 version() const { return m_version; }
    std::optional<qsizetype> addedSince(quint64 version) const;
    bool settled() const { return !m_loading && !m_reloadAfterChanges.isActive(); }
    // Whether the entries of the current log are being read for the first time.
    bool firstReadUnderWay() const { return m_loading && !m_ready; }

Q_SIGNALS:
    // The entries were replaced or grew.
    void changed();
    // newest() arrived.
    void newestRead();
    // unindexed() arrived.
    void unindexedRead();

private:
    struct Loaded;
    // The look-ups by address and video id keep a hash of the text and the row (counted from the
    // oldest, so that a row put in front moves none), sorted: the texts stay in the entries. Four
    // bytes each: a hit is confirmed against the row's text anyway, so a wider hash only spares
    // the rare second comparison, and two tables of a million rows took 16 MB more.
    struct Keyed
    {
        quint32 hash;
        quint32 row;
    };
    // Sorted by hash, and the newest row first among equal hashes.
    struct Sorted
    {
        std::vector<Keyed> byURL;
        std::vector<Keyed> byVideoId;
    };
    struct Index
    {
        // The rows of the last whole read, and those that reads of appended rows added since, all
        // newer. Shared with the next read: an append's read sorts only the rows it adds, where
        // a second index of a million rows beside the one still in use would be its peak.
        std::shared_ptr<const Sorted> read;
        std::shared_ptr<const Sorted> grown;
        // Rows put in front since the read, oldest first.
        std::vector<Keyed> recentURL;
        std::vector<Keyed> recentVideoId;
        LoggedNames fileNames;
    };
    // The look-ups of a whole read's `entries`, with the file names the read gathered.
    static Index indexOf(const EntryStore &entries, LoggedNames fileNames);
    // `sorted` with the rows of `entries` from `from` (counted from the oldest) added.
    static std::shared_ptr<const Sorted> sortedWith(const std::shared_ptr<const Sorted> &sorted, const EntryStore &entries,
                                                    qsizetype from);
    std::optional<HistoryEntry> lookUp(std::vector<Keyed> Sorted::*sorted, const std::vector<Keyed> &recent,
                                       EntryStore::Field field, const QString &text) const;
    // What a read of the rows appended since the last read starts from.
    struct Appended
    {
        LogReadMark mark;
        // The duplicate test's index, which the read's rows are added to when it is handed over.
        std::shared_ptr<LoggedFiles> logged;
        std::shared_ptr<const Sorted> read;
        std::shared_ptr<const Sorted> grown;
        QStringList labels;
        // The rows in front of the entries that were shown since the last read: the read gives them.
        qsizetype shown = 0;
    };
    std::optional<Appended> appendedSinceRead();
    // The entries with the rows appended to the log since `from` in front: nothing when the log was
    // not only appended to, or when an appended row folds into an older one (the whole read decides).
    static std::shared_ptr<Loaded> loadAppended(const QString &path, const Appended &from,
                                                const EntryStore &previous, quint64 previousVersion);
    // An appended row that reached m_entries at `position` (counted from the oldest entry).
    void indexAppended(const HistoryEntry &entry, qsizetype position);
    void install(Loaded loaded);
    // Adds what an append's read found to the duplicate test's index and the file names in
    // place; false when the index cannot take them (a write holds the log's lock).
    bool addAppendedRead(Loaded &loaded);
    // Reads the newest rows of a long log ahead of its first whole read, and starts that read once
    // they are handed over; false when the log is too short for a read ahead.
    bool readNewest(const QString &path, quint64 generation);
    // Reads the whole log, or what was appended to it, on a worker and installs it.
    void readWhole(const QString &path, quint64 generation);
    // Returns the index replaced.
    std::shared_ptr<LoggedFiles> setLoggedFiles(std::shared_ptr<LoggedFiles> files);
    void markReady();
    // After m_entries changed; grewFrom: the version it only grew from, with the ids kept.
    void noteReplaced(std::optional<quint64> grewFrom);

    DownloadLog &m_log;
    EntryStore m_entries;
    EntryStore m_newest;
    EntryStore m_unindexed;
    QFuture<LoggedNames> m_unindexedNames;
    Index m_index;
    QStringList m_labels;
    mutable QMutex m_loggedMutex;
    std::shared_ptr<LoggedFiles> m_logged;
    bool m_ready = false;
    quint64 m_version = 0;
    qsizetype m_versionSize = 0; // the entries' count at m_version
    std::optional<quint64> m_grewFrom;
    qsizetype m_addedSince = 0;
    // Where the read that gave the entries ended, when it read one whole state of the log; and how
    // many rows were put in front of m_entries since.
    std::optional<LogReadMark> m_readMark;
    qsizetype m_shownSinceRead = 0;
    quint64 m_loadGeneration = 0;
    bool m_loading = false;
    // The read after a change waits for the changes to pause: a batch appending row after row
    // would otherwise read the whole log again after every row, and each read that ends after a
    // later append leaves the duplicate test without its index, reading the whole log per row.
    QTimer m_reloadAfterChanges;
    ReadyLatch m_whenReady;
};
