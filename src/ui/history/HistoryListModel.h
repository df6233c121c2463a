#pragma once

#include "core/history/FoundFiles.h"
#include "core/history/HistoryChecks.h"
#include "core/history/HistoryFileLookup.h"
#include "core/history/HistoryFilter.h"
#include "core/records/EntryStore.h"
#include "core/records/HistoryEntry.h"
#include "core/records/LoggedFiles.h"
#include "core/records/LoggedNames.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FileLookUpParts;
class Library;

// The history tab's list: the library's entries, searched, filtered and sorted, with the checks,
// the sort column and the file found for each entry. One row per shown entry; the view and its
// delegate only read the roles. What a row's actions do outside the list (the clipboard, the
// browser, the file manager) is the tab presenter's.
//
// Lives on the GUI thread and is owned by the history tab. The search index and the library
// folder's listing are worked out on a worker after each load, and so is a long list's answer to
// each search, filter and sort; painting never reads the disk.
// Entry ids stay while their log row does: a grown cache keeps the ids of the rows it held, so
// checks survive a finished download.
class HistoryListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryListModel)

public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        DateTextRole, // local time, as the row shows it
        UsernameRole,
        TitleRole,
        PlatformRole, // as stored with the entry
        LabelRole,
        SourceLineRole,
        FilePathRole, // empty while no file is found
        FileMissingRole,
        UrlRole,
    };

    // When the list's work on workers (its preparation, its order by date) begins.
    enum class WorkStart {
        Now,
        // At releaseWork(), or heldWorkAtMost after the list is made: a window that opens with
        // the list has it wait for its first picture, which the workers otherwise slowed (the
        // display server and Qt's own threads woke onto the cores they held).
        WhenReleased,
    };
    static constexpr std::chrono::milliseconds heldWorkAtMost{1000};

    // demoEntries: shown in place of the log (the demo project and the guided tour).
    HistoryListModel(Library &library, std::optional<QList<HistoryEntry>> demoEntries = std::nullopt,
                     WorkStart start = WorkStart::Now, QObject *parent = nullptr);
    ~HistoryListModel() override;

    Library &library() const { return m_library; }
    // Starts the work held since the list was made with WorkStart::WhenReleased; nothing else.
    void releaseWork();
    bool workHeld() const { return m_workHeld; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // As read from the log: a label set here shows through entryAt(), the roles and
    // checkedEntries() until the log is read again.
    const EntryStore &entries() const { return m_entries; }
    const HistoryEntry entryAt(int row) const;
    // The id of the entry at a shown row, without decoding the row.
    QUuid idAt(int row) const { return m_entries.id(m_rows.at(row)); }
    // `count` labels the list shows were not written to the log: the list reads the log again,
    // so that it shows the labels the log holds, and the error log keeps the failure. A demo list,
    // written nowhere, keeps its own.
    void labelsNotStored(qsizetype count);

    // --- Search, filters and sort -----------------------------------------------------------
    QString searchText() const { return m_query.searchText; }
    void setSearchText(const QString &text);
    QString platformFilter() const { return m_query.platformFilter; }
    void setPlatformFilter(const QString &platform);
    void setSourceFilter(const std::optional<HistoryFilter::SourceFilter> &filter);
    HistoryFilter::SortColumn sortColumn() const { return m_query.sortColumn; }
    bool sortAscending() const { return m_query.ascending; }
    // A header click: the same column flips direction; a new one starts ascending, except
    // "Date", which starts newest first.
    void clickHeader(HistoryFilter::SortColumn column);
    static QString columnTitle(HistoryFilter::SortColumn column);

    // The labels and platforms of the loaded entries, for the toolbar's menus: worked out with
    // the search index, off this thread; menuChoicesChanged follows when either changes.
    QStringList allLabels() const;
    QStringList allPlatforms() const;

    // --- Checks -----------------------------------------------------------------------------
    // Every check, its entry loaded or not: a check stays while its entry is away.
    qsizetype checkedCount() const { return m_checks.size(); }
    // The checked ids, made when asked: one hashed insert per check. The rows' own readers ask
    // checkedCount(), checkedEntries() or labelChecked().
    QSet<QUuid> checkedIDs() const { return m_checks.ids(m_entries); }
    bool isChecked(const QUuid &id) const;
    void setChecked(const QUuid &id, bool on);
    // On when something is shown and every shown entry is checked.
    bool allShownChecked() const;
    // Checks or unchecks the shown entries only; hidden checks stay.
    void setAllShownChecked(bool on);
    QList<HistoryEntry> checkedEntries() const;
    // Checks every loaded entry whose label is exactly `label` (hidden ones too); checks stay.
    void checkEntriesWithLabel(const QString &label);
    // Unchecks every entry, shown or hidden.
    void clearChecks();

    // Shows a label written to the log at once, before the log is read again.
    void setLabel(const QUuid &id, const QString &label);
    // setLabel for every loaded entry among `ids` (a batch of checks), in one pass over the
    // entries: a lookup per id would take the GUI thread for minutes at 100,000 checked rows.
    // Answers the entries given the label, in the list's order.
    QList<HistoryEntry> setLabels(const QSet<QUuid> &ids, const QString &label);
    // setLabels for every checked entry.
    QList<HistoryEntry> labelChecked(const QString &label);
    // Shows an original source saved under `key` at once.
    void setOriginalSource(const QString &key, const OriginalSource &source);
    QString selectionSummary() const;

    // --- Files ------------------------------------------------------------------------------
    // The file found for the entry at the last listing of the library folder.
    std::optional<QString> fileFor(const QUuid &id) const;
    // Every file fileFor() knows, by position in entries().
    const FoundFiles &foundFiles() const { return m_files; }
    // The ids of the checked entries with a file: one pass over the positions, where fileFor()
    // looks for each entry's.
    QSet<QUuid> checkedWithFiles() const;
    // A file found outside the library folder for the entry; kept until the entries are read again.
    void setResolvedFile(const QUuid &id, const QString &path);
    // The file found outside the library folder for the entry, if one was.
    std::optional<QString> resolvedFile(const QUuid &id) const;
    // The names the loaded entries give their files, as of the last listing: no other row's
    // file lookup may return one of them.
    const LoggedNames &loggedNames() const { return m_loggedNames; }
    // Whether the folder listing for the current entries has arrived.
    bool filesReady() const { return m_filesReady; }
    // Whether nothing is shown yet because a long list waits for its order from the worker.
    bool arranging() const;
    // Whether the list holds only the newest entries of a long log, read ahead of the whole log:
    // every row it shows is one the whole list shows, but counts and searches cover only those
    // until the whole log is read. partialChanged follows a change.
    bool partial() const { return m_partial; }
    // Whether a worker is answering the latest search, filter or sort: the rows shown meanwhile
    // answer the one before. answered() follows when the new rows are shown.
    bool answering() const { return m_answering; }

    // The thumbnail cache's key of the entry's picture: its video id (its file name without one),
    // unless loaded rows with other files share that id: then the id and the file name, so that
    // no row shows another download's picture.
    QString thumbnailKey(const HistoryEntry &entry) const;

    // Tooltips of a row: over its text when the file is missing, and over the film icon.
    static QString missingFileTip();
    static QString filmIconTip(bool fileFound);

    // --- Files for the row actions ---------------------------------------------------------------
    // The entry's file now, for an action: one found elsewhere for it, else the one in the library
    // folder. A file that went away since the last listing is looked for again at once (a
    // rename keeps its id) and the row shows what was found; without one, none.
    std::optional<QString> rowFile(const HistoryEntry &entry);
    // Lists the library folder again for every entry, off this thread: a file moved, renamed or
    // deleted while the window is open.
    void refreshFiles();
    // refreshFiles(), unless a listing for the rows began at `since` or later, or the rows' last
    // listing found `names` in `folder`: what a scan of the folder that began then found, the rows
    // know already.
    void refreshFilesUnlessListedSince(std::chrono::steady_clock::time_point since, const QString &folder = {},
                                       const std::optional<FolderNames> &names = std::nullopt);
    // The listing of the library folder begun as the list opened, until a look for the files
    // takes it or lets it go; none otherwise. For tests.
    QFuture<void> openingListingForTesting() const
    {
        return m_openingListing ? QFuture<void>(m_openingListing->listing) : QFuture<void>();
    }

Q_SIGNALS:
    void queryChanged();
    void checksChanged();
    void filesResolved();
    void menuChoicesChanged();
    // The rows shown now answer the search, the filters and the sort as they stand.
    void answered();
    void partialChanged();

private:
    struct Prepared;
    struct Answer;
    struct SearchHits;
    // partial: the newest entries only (Library::newestEntries).
    void takeEntries(EntryStore fresh, bool partial = false);
    // The library's entries, or while its first whole read runs what it has of them.
    void takeLibraryEntries();
    // The original-source store's records, or while it loads none, until they arrive.
    void takeSources();
    void prepare();
    // The date order and the preparation of the entries just taken.
    void startWork();
    // What prepare() works out, on a worker: names given (or on their way) are the library's for
    // these entries; a listing given (or on its way) is of `folder` and serves their look-ups.
    static std::shared_ptr<Prepared> prepared(EntryStore entries, QHash<QUuid, HistoryEntry> edited,
                                              HistoryFilter::SourceSnapshot sources, QString folder, bool findFiles,
                                              QFuture<LoggedNames> names,
                                              QFuture<HistoryFileLookup::Listing> listed);
    // Prepares the library's first whole read while its look-ups are made.
    void prepareAhead();
    // prepare() once the one on its way has been applied: two over a long log at once would
    // double its memory and halve the speed of each, and the first would be thrown away.
    void prepareAfterCurrent();
    void applyPrepared(std::shared_ptr<Prepared> prepared);
    // The files found for `entries` in `listing`, made of `folder` for `names`. The look-ups go in
    // parts to a few threads; `post`, when given, is handed them at once, for one more thread.
    static FoundFiles filesOf(const EntryStore &entries, const QString &folder, HistoryFileLookup::Listing listing,
                              const LoggedNames &names,
                              const std::function<void(std::shared_ptr<FileLookUpParts>)> &post = {});
    // Lists the library folder beside the library's first read: the look for the files then
    // waits only for the names.
    void listOpeningFolder();
    struct OpeningListing;
    // The opening listing, when it serves a look for the whole list's files in `folder` now.
    std::optional<OpeningListing> takeOpeningListing(const QString &folder);
    // Shows the files found, with those located elsewhere in front of the listing's misses.
    void takeFiles(FoundFiles files);
    void refilter();
    // Shows the rows of an answer for the query as it stands.
    void takeAnswer(Answer answer);
    // Shows m_spareRows in place of the shown rows, telling the view as little as it needs.
    void showSpareRows();
    // Lets go of the pass a worker runs: its answer is no longer wanted.
    void dropPass();
    // Works out the rows that answer `query`, on any thread; none once `stop` is set.
    static std::optional<Answer> answerQuery(const EntryStore &entries, const HistoryFilter::Index &index,
                                             const HistoryFilter::Query &query, const std::vector<SearchHits> &known,
                                             QList<qint32> room, const std::atomic<bool> *stop);
    using DateOrder = std::shared_ptr<const HistoryFilter::SortOrder>;
    // Makes the date order of the entries on a worker, a fraction of the index's work, unless
    // `made` brings it: until the index arrives, a long list sorted by date shows its rows with
    // it, and the index takes it over instead of making its own.
    void orderByDate(QFuture<DateOrder> made = {});
    void setIndex(std::shared_ptr<const HistoryFilter::Index> index);
    bool isShown(const QModelIndex &index) const;
    // The entry as this list shows it: with the label set here, when one was.
    HistoryEntry current(HistoryEntry entry) const;
    // Offers a label just set in the toolbar's menu, before the next read of the log.
    void offerLabel(const QString &label);
    // Tells the listeners of the checks that any check may have changed: the view repaints
    // what it shows, where a notice over every row had each row looked at.
    void checksAllChanged();
    // setLabel for the loaded entries that `picked` answers true for, by position, in one pass.
    template <typename Picks>
    QList<HistoryEntry> labelWhere(const Picks &picked, qsizetype atMost, const QString &label);
    // The row showing the entry; -1 when none does.
    int shownRow(const QUuid &id) const;
    // The entry's position in m_entries; -1 when none is loaded.
    qsizetype positionOf(const QUuid &id) const;

    Library &m_library;
    std::optional<QList<HistoryEntry>> m_demo;
    EntryStore m_entries;
    // Shared with the passes on workers.
    std::shared_ptr<const HistoryFilter::Index> m_index = std::make_shared<const HistoryFilter::Index>();
    HistoryFilter::SourceSnapshot m_sources;
    HistoryFilter::Query m_query;
    // Positions in m_entries, display order. They follow the entries when the log grows, so
    // they always name what the view was told of. Four bytes each, as the index's orders: the
    // view counts its rows in an int anyway.
    QList<qint32> m_rows;
    QList<qint32> m_spareRows; // the next pass's room
    // The answers of the latest search texts over m_index, newest first: typing on narrows the
    // last one, taking letters back finds its answer here.
    struct SearchHits
    {
        QString lowerQuery;
        std::shared_ptr<const std::vector<bool>> hits;
    };
    std::vector<SearchHits> m_searchHits;
    // Entries whose label was set here since the entries were taken, shown in their place until
    // the log is read again: writing into m_entries would copy the whole list it shares with the
    // library, on this thread.
    QHash<QUuid, HistoryEntry> m_edited;
    HistoryChecks m_checks; // by position in m_entries
    // Whether every shown row is checked, while known: the header asks after every change.
    mutable std::optional<bool> m_allShownChecked;
    FoundFiles m_files; // by position in m_entries
    mutable QHash<QUuid, QString> m_sourceLines;
    QHash<QUuid, QString> m_resolved;
    LoggedNames m_loggedNames;
    QSet<QString> m_sharedIds; // video ids that rows with different file names hold
    QStringList m_labels;
    QStringList m_platforms;
    bool m_filesReady = false;
    bool m_partial = false;
    bool m_preparing = false;    // a prepare() for these entries is on its way
    bool m_prepareAgain = false; // and another is due once it arrives
    bool m_refreshAgain = false; // or a listing of the folder only
    bool m_awaitingSources = false; // the store still loads: prepare() waits for its records
    // Made with WorkStart::WhenReleased, until releaseWork(): nothing is started on workers.
    bool m_workHeld = false;
    // The date order of m_entries, while their index is being made.
    DateOrder m_dateOrder;
    // The date order a preparation made ahead brought for m_entries, until orderByDate() takes it.
    QFuture<DateOrder> m_aheadDateOrder;
    bool m_rowsByDateOnly = false; // m_rows came from m_dateOrder, not from the index
    quint64 m_generation = 0;
    // The latest pass over the index, and what tells it to stop when a later one replaces it.
    quint64 m_pass = 0;
    std::shared_ptr<std::atomic<bool>> m_passStop;
    bool m_answering = false;
    // No rows were worked out yet for the entries read last.
    bool m_unanswered = true;
    quint64 m_entriesVersion = 0; // the library's version of m_entries
    // A preparation of the library's first whole read, started before the list takes it, with
    // what it was made of.
    struct Ahead
    {
        EntryStore entries;
        HistoryFilter::SourceSnapshot sources;
        QString folder;
        QFuture<std::shared_ptr<Prepared>> prepared;
        QFuture<DateOrder> dateOrder; // for a list long enough to wait for its index
        std::chrono::steady_clock::time_point listedAt; // when its look for the files was asked
    };
    std::optional<Ahead> m_ahead;
    // Whether what was prepared ahead was made of the list's entries as prepare() would make it:
    // the whole list, no label set here, the same sources and folder.
    bool aheadServes(const Ahead &ahead) const;
    // The library folder listed as the list opened, and what says whether it serves: the log's
    // stamp when the listing began.
    struct OpeningListing
    {
        QString folder;
        std::optional<LoggedFiles::Stamp> log;
        std::chrono::steady_clock::time_point listedAt;
        QFuture<HistoryFileLookup::Listing> listing;
    };
    std::optional<OpeningListing> m_openingListing;
    // When the latest look for the whole list's files was asked, before it lists the folder.
    std::optional<std::chrono::steady_clock::time_point> m_filesListedAt;
    // Each look for the whole list's files, numbered as asked; what the latest found, once it is
    // taken in (none while it runs: a scan's listing may have met the folder before or after it).
    quint64 m_filesListing = 0;
    struct ListedFolder
    {
        QString folder;
        FolderNames names;
    };
    std::optional<ListedFolder> m_filesListedNames;
};
