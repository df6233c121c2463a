#pragma once

#include "core/records/DownloadLog.h"
#include "core/records/LibraryEntries.h"
#include "core/records/LogRow.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Defaults;
class LoggedFiles;
class OriginalSourceStore;

// The user's library: the folder the downloads go into, its download log with the log's one lock,
// its original-source store and the history entries read from the log. Everything that reads or
// writes the library goes through this object, so a folder switch, a write and the windows that
// show the log agree on which library they mean.
//
// The application creates one at start-up and hands it to the services and windows that need it.
//
// folder(), logPath(), log() and the store are safe from any thread. The entries cache, its
// look-ups and the signals belong to the thread the object lives on (the GUI thread): the log is
// read on a worker thread and the result is handed over there.
class Library final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Library)

public:
    static constexpr QLatin1String dataFolderName{"_library"};

    // Starts with the folder `settings` names; a folder switch is stored there.
    explicit Library(Defaults &settings, QObject *parent = nullptr);
    ~Library() override;

    // --- The folder --------------------------------------------------------------------------

    // The chosen library folder, used unchanged when the setting is not empty; else the default
    // ~/Videos/Corvantis. A download takes this once when it starts and keeps it to the end.
    QString folder() const;
    // <folder>/_library: the log, the source store and the README.
    QString dataFolder() const;
    static QString dataFolderOf(const QString &libraryFolder);
    // <folder>/_library/Corvantis_downloads.csv.
    QString logPath() const;
    static QString logPathIn(const QString &libraryFolder);
    // The folder when no library was chosen.
    static QString defaultFolder();
    // Whether files can be created in `folder` (or, while it does not exist, in its nearest
    // existing parent, where it would be made): tried with a file, since permissions, read-only
    // drives and the user's rights all decide. Blocking but quick; nothing is left behind.
    static bool canWriteIn(const QString &folder);
    // What a library folder that cannot be written says, at the switch and at a download.
    static inline const QString unwritableText = QStringLiteral("the library folder cannot be written — choose another folder in Settings");
    // The folder the user chose; empty while the default is used.
    QString chosenFolder() const;

    // Makes `folder` the library (stored in the settings; empty returns to the default), reloads
    // the source store and the entries, and emits folderChanged. The settings' library pane is
    // the one caller.
    void setFolder(const QString &folder);
    // The settings half of setFolder, safe from any thread: only stores the folder, under the
    // log's lock, so that a move can change the folder before it lets go of the lock. The GUI
    // thread's setFolder follows to reload and announce.
    void storeFolder(const QString &folder);

    // Whether the library folder is being moved (the library's thread only). Set by the one who
    // moves it, on this thread, before the move's worker starts, and cleared once the new folder
    // is set: no download starts meanwhile, so none writes its file or row into the folder that
    // is being emptied. movingChanged follows each change.
    bool moving() const { return m_moving; }
    void setMoving(bool moving);

    // The settings the library was given: the services that go by the library (its migrations,
    // its watcher, the tagging of its files) read theirs from the same object.
    Defaults &settings() const { return m_settings; }

    // --- The log -----------------------------------------------------------------------------

    // The download log; every read-change-write of it holds log().lock().
    DownloadLog &log() { return m_log; }

    // Writers of the log call this after a change reached the disk (any thread): logChanged
    // follows on the library's thread and the entries are read again.
    void noteLogChanged();
    // An appended row is in the entries cache at once; the full read that follows replaces it.
    void noteRowAppended(const LoggedRow &row);
    // The files the current log records, for the append's duplicate test (any thread). Use it
    // only under log().lock() and only while its stamp is the log's; null before the first read.
    std::shared_ptr<LoggedFiles> loggedFiles() const;

    // --- Original sources --------------------------------------------------------------------

    OriginalSourceStore &originalSources();

    // --- The entries cache (the library's thread only): LibraryEntries ------------------------

    bool entriesReady() const { return m_entries.ready(); }
    // Whether the entries of the current log are being read for the first time: entriesChanged
    // follows when they are.
    bool entriesFirstReadUnderWay() const { return m_entries.firstReadUnderWay(); }
    QFuture<void> whenEntriesReady();
    const EntryStore &entries() const { return m_entries.entries(); }
    // The newest entries of a long log, read ahead of its first whole read (LibraryEntries::newest);
    // empty once entriesReady(). For showing only: every look-up waits for the whole read.
    const EntryStore &newestEntries() const { return m_entries.newest(); }
    // The first whole read's entries while their look-ups are made (LibraryEntries::unindexed):
    // for preparing what a window shows of them only; empty otherwise.
    const EntryStore &unindexedEntries() const { return m_entries.unindexed(); }
    // The names unindexedEntries() give their files, being made for loggedFileNames(); invalid
    // when there are no such entries.
    QFuture<LoggedNames> unindexedFileNames() const { return m_entries.unindexedFileNames(); }
    // The newest entry logged for the address (compared exactly) or under the video id.
    std::optional<HistoryEntry> entryForURL(const QString &url) const;
    std::optional<HistoryEntry> entryForVideoId(const QString &videoId) const;
    // The names the entries give their files (HistoryEntries::loggedNames), for the file lookup.
    const LoggedNames &loggedFileNames() const { return m_entries.loggedFileNames(); }
    // The distinct non-empty project labels of the log, sorted, as DownloadLog::existingTags.
    const QStringList &projectLabels() const { return m_entries.projectLabels(); }
    // Reads the log again off this thread; entriesChanged follows.
    void reloadEntries();
    // Counts each change of entries(). A holder of an earlier version learns from addedSince()
    // whether the entries only grew at the top since it, keeping their ids, and by how many: it
    // need not compare 100,000 entries on this thread to find out. nullopt: read anew, or unknown.
    quint64 entriesVersion() const { return m_entries.version(); }
    std::optional<qsizetype> addedSince(quint64 version) const;
    // Whether no read of the log, nor a growth of the entries, is asked for or under way: the
    // entries are what the changes noted so far lead to, and no later entriesChanged is due.
    bool entriesSettledForTesting() const { return m_entries.settled(); }

Q_SIGNALS:
    void folderChanged(const QString &folder);
    void movingChanged(bool moving);
    // The log changed on disk (an append, an edit, a merge, a rewrite).
    void logChanged();
    // The entries cache was replaced or grew.
    void entriesChanged();
    // newestEntries() arrived, ahead of the whole read.
    void newestEntriesRead();
    // unindexedEntries() arrived, ahead of the look-ups.
    void unindexedEntriesRead();

private:
    Defaults &m_settings;
    DownloadLog m_log{*this};
    std::unique_ptr<OriginalSourceStore> m_sources;
    LibraryEntries m_entries{m_log, this};
    bool m_moving = false;
};
