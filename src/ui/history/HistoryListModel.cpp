#include "ui/history/HistoryListModel.h"

#include "core/base/ByteRuns.h"
#include "core/base/DiskWork.h"
#include "core/base/ErrorLogger.h"
#include "core/base/FreedMemory.h"
#include "core/base/LaterTurn.h"
#include "core/base/WorkPool.h"
#include "core/history/FileLookUpParts.h"
#include "core/history/HistoryFileLookup.h"
#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <string_view>
#include <tuple>

using HistoryFilter::SortColumn;

namespace {

// Up to this many entries the list is sorted on the GUI thread while the first index is on its
// way (well under a millisecond); a longer one waits for the worker's index, which brings every
// column's order, instead of holding a frame.
constexpr qsizetype sortedHereAtMost = 2000;
// Up to this many entries a search, a filter or a sort is answered within the call, in a few
// milliseconds at most; a longer list is answered by a worker while the last answer stays shown.
// So is a sort by a column whose order is not made yet, past sortedHereAtMost: the titles of
// 10,000 rows in collation order took a frame and more.
constexpr qsizetype answeredHereAtMost = 20000;
// The answers of the latest search texts kept, for typing on and taking letters back.
constexpr size_t searchesKept = 16;
// Past this many entries the files are looked for on a few threads at once.
constexpr qsizetype lookupsPerThread = 100000;
constexpr qsizetype maxLookupThreads = 4;
// The look-ups are taken in parts of this many entries: a thread that joins late still finds some.
constexpr qsizetype lookupsPerPart = 8192;

// The video ids that rows with different file names hold. By a sort of the ids' hashes: a hash
// table of a million ids took its thread longer than anything else the list prepares. Four bytes
// of hash and four of row: equal hashes are ordered by their texts anyway, and the table stands
// beside everything else the list prepares at once, at twice the size with eight of each.
QSet<QString> sharedVideoIds(const EntryStore &entries)
{
    struct Keyed
    {
        quint32 hash;
        quint32 row;
    };
    const auto text = [&entries](const Keyed &keyed, EntryStore::Field field) {
        const QByteArrayView utf8 = entries.utf8(keyed.row, field);
        return std::string_view(utf8.data(), size_t(utf8.size()));
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(entries.size()));
    for (qsizetype row = 0; row < entries.size(); ++row) {
        entries.prefetch(row + EntryStore::prefetchAhead, EntryStore::Field::VideoId);
        if (const QByteArrayView videoId = entries.utf8(row, EntryStore::Field::VideoId); !videoId.isEmpty())
            keyed.push_back({quint32(qHash(videoId)), quint32(row)});
    }
    // By the hash's bytes from the top, then each short run by the comparison: one sort of a
    // million walked the whole table many times over.
    ByteRuns::sort(
        keyed.data(), keyed.size(), 24, [](const Keyed &k, int shift) { return (k.hash >> shift) & 0xff; },
        [&text](const Keyed &a, const Keyed &b) {
            if (a.hash != b.hash)
                return a.hash < b.hash;
            return text(a, EntryStore::Field::VideoId) < text(b, EntryStore::Field::VideoId);
        });
    QSet<QString> shared;
    for (size_t first = 0, next = 0; first < keyed.size(); first = next) {
        // An id whose hash no other row's has is held by one row: its texts are not read, where
        // reading a million rows' texts in the order of their hashes took longer than the sort.
        if (first + 1 == keyed.size() || keyed[first + 1].hash != keyed[first].hash) {
            next = first + 1;
            continue;
        }
        const std::string_view videoId = text(keyed[first], EntryStore::Field::VideoId);
        const std::string_view filename = text(keyed[first], EntryStore::Field::Filename);
        bool several = false;
        for (next = first + 1; next < keyed.size() && keyed[next].hash == keyed[first].hash
             && text(keyed[next], EntryStore::Field::VideoId) == videoId;
             ++next)
            several = several || text(keyed[next], EntryStore::Field::Filename) != filename;
        if (several)
            shared.insert(EntryStore::decoded(QByteArrayView(videoId.data(), qsizetype(videoId.size()))));
    }
    return shared;
}

} // namespace

struct HistoryListModel::Answer
{
    QList<qint32> rows;
    // The search's answer by entry, kept for the next search; none without a search text.
    QString lowerQuery;
    std::shared_ptr<const std::vector<bool>> hits;
};

struct HistoryListModel::Prepared
{
    std::shared_ptr<const HistoryFilter::Index> index;
    FoundFiles files;
    LoggedNames loggedNames;
    QSet<QString> sharedIds;
    QStringList labels;
    QStringList platforms;
    std::optional<FolderNames> listedNames; // what the listing the files were found in held
};

HistoryListModel::HistoryListModel(Library &library, std::optional<QList<HistoryEntry>> demoEntries, WorkStart start,
                                   QObject *parent)
    : QAbstractListModel(parent)
    , m_library(library)
    , m_demo(std::move(demoEntries))
    , m_workHeld(start == WorkStart::WhenReleased)
{
    if (m_workHeld)
        QTimer::singleShot(heldWorkAtMost, this, &HistoryListModel::releaseWork);
    if (m_demo) {
        takeEntries(*m_demo);
        return;
    }
    connect(&m_library, &Library::entriesChanged, this, &HistoryListModel::takeLibraryEntries);
    connect(&m_library, &Library::folderChanged, this, &HistoryListModel::takeLibraryEntries);
    connect(&m_library, &Library::newestEntriesRead, this, &HistoryListModel::takeLibraryEntries);
    connect(&m_library, &Library::unindexedEntriesRead, this, &HistoryListModel::prepareAhead);
    if (!m_library.entriesReady()) {
        listOpeningFolder();
        m_library.whenEntriesReady();
    }
    takeLibraryEntries();
    // Opened while the library makes the look-ups of its first read.
    prepareAhead();
}

namespace {

QFuture<std::shared_ptr<const HistoryFilter::SortOrder>> dateOrderOf(const EntryStore &entries)
{
    return WorkPool::run([entries] {
        return std::make_shared<const HistoryFilter::SortOrder>(HistoryFilter::dateOrder(entries));
    });
}

} // namespace

void HistoryListModel::takeLibraryEntries()
{
    if (m_library.entriesReady()) {
        takeEntries(m_library.entries());
        return;
    }
    // A long log's newest rows show while the rest is read. Before the whole read the entries
    // hold only the rows appended meanwhile: shown, but as part of a history still loading.
    if (!m_library.newestEntries().isEmpty())
        takeEntries(m_library.newestEntries(), true);
    else
        takeEntries(m_library.entries(), !m_library.entries().isEmpty());
}

HistoryListModel::~HistoryListModel()
{
    dropPass();
    // A closing window or a tab switch destroys the list: what it holds is as large as the log.
    FreedMemory::dropOnWorker(Prepared{std::move(m_index), std::move(m_files), std::move(m_loggedNames),
                                       std::move(m_sharedIds), std::move(m_labels), std::move(m_platforms), std::nullopt});
    FreedMemory::dropOnWorker(std::make_tuple(std::move(m_entries), std::move(m_rows), std::move(m_spareRows),
                                              std::move(m_searchHits), std::move(m_sourceLines), std::move(m_sources),
                                              std::move(m_ahead)));
}

void HistoryListModel::takeEntries(EntryStore fresh, bool partial)
{
    // A log that only grew at the top keeps the ids of the rows it already had. The library
    // knows whether its entries only grew since the ones held here: then nothing is compared.
    // The newest entries read ahead are not the top of the whole list: it replaces them (their
    // rows keep their ids there, so their checks stay).
    const bool wasPartial = std::exchange(m_partial, partial);
    const qsizetype added = fresh.size() - m_entries.size();
    const std::optional<qsizetype> known = m_demo ? std::nullopt : m_library.addedSince(m_entriesVersion);
    const bool grew = !partial && !wasPartial
        && (known ? *known == added && !m_entries.isEmpty() : HistoryEntries::keepIds(fresh, m_entries));
    if (!m_demo)
        m_entriesVersion = m_library.entriesVersion();
    if (grew) {
        // The shown rows keep showing the same entries until the view is told of the new ones.
        for (qint32 &row : m_rows)
            row += qint32(added);
        m_checks.grew(fresh, added);
        m_files.grew(added);
        FreedMemory::dropOnWorker(std::exchange(m_entries, std::move(fresh)));
    } else {
        // Nothing shown may point into the new list before it has been filtered.
        beginResetModel();
        m_checks.carry(m_entries, fresh);
        m_files.carry(m_entries, fresh);
        FreedMemory::dropOnWorker(std::exchange(m_entries, std::move(fresh)));
        m_rows.clear();
        m_unanswered = true;
        endResetModel();
    }
    m_allShownChecked.reset();
    takeSources();
    m_sourceLines.clear();
    m_edited.clear();
    // Positions shifted: until the new index arrives, the stale one must not be read. The same
    // rows read again (each time the tab shows, after a label edit) keep their positions: the
    // index serves until its successor arrives, and the list is not sorted on this thread.
    if (!grew || added != 0)
        setIndex(std::make_shared<const HistoryFilter::Index>());
    m_filesReady = false;
    m_dateOrder.reset();
    startWork();
    refilter();
    if (partial != wasPartial)
        Q_EMIT partialChanged();
}

void HistoryListModel::startWork()
{
    // Held, the list started nothing yet: releaseWork() starts it for the entries held then.
    if (m_workHeld)
        return;
    // The rows wait for their date order: it is asked for before the preparation, whose parts
    // could otherwise take every worker first (on two cores a list opened over a library already
    // read showed its rows after the file search, a second later), unless the preparation made
    // ahead brings one.
    const bool byDateFirst = m_index->size() != m_entries.size() && m_entries.size() > sortedHereAtMost;
    const bool orderAhead = !m_partial && !m_awaitingSources && m_ahead && aheadServes(*m_ahead);
    QFuture<DateOrder> dateOrder = byDateFirst && !orderAhead ? dateOrderOf(m_entries) : QFuture<DateOrder>();
    prepare();
    if (byDateFirst)
        orderByDate(dateOrder.isValid() ? std::move(dateOrder) : std::exchange(m_aheadDateOrder, {}));
    m_aheadDateOrder = {};
}

void HistoryListModel::releaseWork()
{
    if (!std::exchange(m_workHeld, false))
        return;
    // As the list's construction would have: its entries were taken then.
    startWork();
    prepareAhead();
}

void HistoryListModel::takeSources()
{
    OriginalSourceStore &store = m_library.originalSources();
    if (store.isLoaded()) {
        m_sources = store.cache();
        return;
    }
    // Asked for them now, the GUI thread would wait for the whole store to be read.
    m_sources.clear();
    if (std::exchange(m_awaitingSources, true))
        return;
    QPointer<HistoryListModel> self(this);
    store.whenLoaded().then(QCoreApplication::instance(), [self] {
        if (!self)
            return;
        self->m_awaitingSources = false;
        self->takeSources();
        if (self->m_awaitingSources)
            return; // a later load (of another folder) is on its way
        self->m_sourceLines.clear();
        if (!self->m_rows.isEmpty())
            Q_EMIT self->dataChanged(self->index(0), self->index(int(self->m_rows.size()) - 1), {SourceLineRole});
        self->prepareAfterCurrent();
    });
}

void HistoryListModel::orderByDate(QFuture<DateOrder> made)
{
    const quint64 generation = m_generation;
    QPointer<HistoryListModel> self(this);
    if (!made.isValid())
        made = dateOrderOf(m_entries);
    // On a later turn even when the order is made already (asked for before the preparation, a
    // short one is): taken in here, its rows would show inside the list's own load.
    LaterTurn::handBack(std::move(made), [self, generation](DateOrder order) {
        // A later load came first.
        if (!self || generation != self->m_generation)
            return;
        // The index came first: it takes the order, unless its first pass is making its own.
        if (self->m_index->size() == self->m_entries.size()) {
            self->m_index->adoptOrder(SortColumn::Date, std::move(order));
            return;
        }
        self->m_dateOrder = std::move(order);
        self->refilter();
    });
}

void HistoryListModel::prepareAfterCurrent()
{
    if (m_preparing)
        m_prepareAgain = true;
    else
        prepare();
}

void HistoryListModel::prepare()
{
    if (m_workHeld)
        return; // releaseWork() prepares
    const quint64 generation = ++m_generation;
    m_prepareAgain = false;
    m_refreshAgain = false;
    // The search looks into the sources through the index: one made without them would miss
    // what they hold. It is made once they arrive; what was on its way is for older entries.
    m_preparing = !m_awaitingSources;
    if (m_awaitingSources)
        return;
    const HistoryFilter::SourceSnapshot sources = m_sources;
    const QString folder = m_library.folder();
    // The library keeps the names of the entries it read; a part of them, or a demo, has its own.
    // A file is looked for only among the whole list's names: with a part's, a row could be
    // handed the file of a row not read yet.
    // Nor for no entries: before the first read, the folder of a large library was listed for none.
    const bool findFiles = !m_partial && !m_entries.isEmpty();
    QFuture<LoggedNames> names;
    if (!m_demo && !m_partial)
        names = QtFuture::makeReadyFuture(m_library.loggedFileNames());
    // What was prepared ahead of the library's look-ups serves when it was made of these very
    // entries, as this would make it: the whole list, no label set here, the same sources and folder.
    std::optional<Ahead> ahead = m_partial ? std::nullopt : std::exchange(m_ahead, std::nullopt);
    const bool aheadServes = ahead && this->aheadServes(*ahead);
    m_aheadDateOrder = aheadServes ? std::move(ahead->dateOrder) : QFuture<DateOrder>();
    std::optional<OpeningListing> opening = findFiles && !aheadServes ? takeOpeningListing(folder) : std::nullopt;
    if (findFiles) {
        m_filesListedAt = aheadServes ? ahead->listedAt
            : opening                 ? opening->listedAt
                                      : std::chrono::steady_clock::now();
        ++m_filesListing;
        m_filesListedNames.reset();
    }
    QPointer<HistoryListModel> self(this);
    auto future = aheadServes ? ahead->prepared
                              : WorkPool::run(&HistoryListModel::prepared, m_entries, m_edited, sources, folder,
                                                  findFiles, std::move(names),
                                                  opening ? opening->listing : QFuture<HistoryFileLookup::Listing>());
    if (ahead)
        FreedMemory::dropOnWorker(std::move(*ahead));
    // On a later turn even when what was prepared ahead is done: taken in here, it would reach
    // the list inside its own load, and its signals before anyone connected to a new list.
    LaterTurn::handBack(std::move(future), [self, generation, listing = m_filesListing, folder](std::shared_ptr<Prepared> prepared) {
        if (self && generation == self->m_generation) {
            if (prepared->listedNames && listing == self->m_filesListing)
                self->m_filesListedNames = ListedFolder{folder, *prepared->listedNames};
            self->applyPrepared(std::move(prepared));
        }
        else // a newer load is on its way, or the list is gone: as large as the log, freed elsewhere
            FreedMemory::dropOnWorker(std::move(*prepared));
    });
}

namespace {

// Where the preparing thread finds the look-ups of the list's file search once its own work is
// done: it takes parts of them rather than wait while one thread looks up the rest.
class LookUpBoard
{
public:
    // The search runs on a thread: it posts its parts, or ends without.
    void begin()
    {
        QMutexLocker guard(&m_mutex);
        m_begun = true;
    }
    void post(std::shared_ptr<FileLookUpParts> parts)
    {
        QMutexLocker guard(&m_mutex);
        m_parts = std::move(parts);
        m_changed.wakeAll();
    }
    void end()
    {
        QMutexLocker guard(&m_mutex);
        m_ended = true;
        m_parts.reset(); // the listing goes with the search
        m_changed.wakeAll();
    }
    // Takes parts of the posted look-ups; waits for them while the search runs. A search that has
    // not begun is not waited for here: no pool thread may have taken it yet, and the wait for
    // its future runs it on this thread instead.
    void takeParts()
    {
        std::shared_ptr<FileLookUpParts> parts;
        {
            QMutexLocker guard(&m_mutex);
            if (!m_begun)
                return;
            while (!m_parts && !m_ended)
                m_changed.wait(&m_mutex);
            parts = m_parts;
        }
        if (parts)
            parts->takeParts();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_begun = false;
    bool m_ended = false;
    std::shared_ptr<FileLookUpParts> m_parts;
};

} // namespace

std::shared_ptr<HistoryListModel::Prepared> HistoryListModel::prepared(EntryStore entries, QHash<QUuid, HistoryEntry> edited,
                                                                      HistoryFilter::SourceSnapshot sources, QString folder,
                                                                      bool findFiles, QFuture<LoggedNames> names,
                                                                      QFuture<HistoryFileLookup::Listing> listed)
{
    // Labels set here count in the search and the menus: the copy this takes is made here.
    if (!edited.isEmpty()) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (const auto it = edited.constFind(entries.id(i)); it != edited.constEnd())
                entries.setProjectTag(i, it->projectTag);
        }
    }
    auto prepared = std::make_shared<Prepared>();
    // The files found and the menus' choices are worked out beside the index: one after another
    // they kept a long list from idle three times as long. The files, the longest part, are asked
    // for first, so that they have a thread of their own even when the pool has no more than two.
    // The files are looked for among the names, which are made first when not given.
    LookUpBoard board;
    QFuture<void> files = WorkPool::run([&entries, &prepared, &folder, &names, &listed, &board, findFiles] {
        board.begin();
        const auto ended = qScopeGuard([&board] { board.end(); });
        prepared->loggedNames = names.isValid() ? names.result() : HistoryEntries::loggedNames(entries);
        if (!findFiles)
            return;
        // A listing made before the names leaves only its id search's table to make now.
        HistoryFileLookup::Listing listing =
            listed.isValid() ? listed.takeResult() : HistoryFileLookup::Listing::ofFolder(folder);
        prepared->listedNames = listing.listedNames();
        listing.indexRuns(&prepared->loggedNames);
        prepared->files = filesOf(entries, folder, std::move(listing), prepared->loggedNames,
                                  [&board](std::shared_ptr<FileLookUpParts> parts) { board.post(std::move(parts)); });
    });
    QFuture<void> choices = WorkPool::run([&entries, &prepared] {
        prepared->labels = HistoryFilter::allLabels(entries);
        prepared->sharedIds = sharedVideoIds(entries);
    });
    // Waiting runs a part no thread has taken yet here. The choices before the index: made side
    // by side, their table of shared ids and the index's own tables stood with the folder
    // listing at the list's peak.
    choices.waitForFinished();
    prepared->index = std::make_shared<const HistoryFilter::Index>(entries, sources);
    prepared->platforms = prepared->index->platforms();
    board.takeParts();
    files.waitForFinished();
    // What making the index and the listing took and let go of is given back now: the
    // allocator would keep it for this worker, resident, while the list stays open.
    FreedMemory::release();
    return prepared;
}

bool HistoryListModel::aheadServes(const Ahead &ahead) const
{
    return m_edited.isEmpty() && ahead.entries.size() == m_entries.size() && ahead.entries.sharesRowsWith(m_entries)
        && ahead.folder == m_library.folder() && ahead.sources == m_sources;
}

void HistoryListModel::prepareAhead()
{
    // Only while the whole list waits for the library's look-ups: it takes the entries once they
    // are made, and its prepare() takes this if nothing changed meanwhile.
    const EntryStore &entries = m_library.unindexedEntries();
    if (m_demo || m_library.entriesReady() || entries.isEmpty() || !m_library.originalSources().isLoaded())
        return;
    if (m_workHeld)
        return; // releaseWork() asks again
    Ahead ahead{entries, m_library.originalSources().cache(), m_library.folder(), {}, {}, std::chrono::steady_clock::now()};
    std::optional<OpeningListing> opening = takeOpeningListing(ahead.folder);
    if (opening)
        ahead.listedAt = opening->listedAt;
    // The rows by date are shown from it as soon as the list takes the entries: asked for first,
    // as takeEntries() does, so that the preparation's parts do not take the workers before it.
    if (entries.size() > sortedHereAtMost)
        ahead.dateOrder = dateOrderOf(ahead.entries);
    // The files are looked for among the names the library is making for its look-ups.
    ahead.prepared = WorkPool::run(&HistoryListModel::prepared, ahead.entries, QHash<QUuid, HistoryEntry>(),
                                       ahead.sources, ahead.folder, true, m_library.unindexedFileNames(),
                                       opening ? opening->listing : QFuture<HistoryFileLookup::Listing>());
    if (m_ahead)
        FreedMemory::dropOnWorker(std::move(*m_ahead));
    m_ahead = std::move(ahead);
}

void HistoryListModel::setIndex(std::shared_ptr<const HistoryFilter::Index> index)
{
    // A pass over the index replaced answers for entries that may no longer be these.
    dropPass();
    FreedMemory::dropOnWorker(std::exchange(m_index, std::move(index)));
    FreedMemory::dropOnWorker(std::exchange(m_searchHits, {}));
}

void HistoryListModel::applyPrepared(std::shared_ptr<Prepared> prepared)
{
    // What is replaced is as large as the log: it is freed on a worker. Not through `prepared`,
    // which the finished future shares and lets go of on this thread.
    m_preparing = false;
    const bool choicesChanged = prepared->labels != m_labels || prepared->platforms != m_platforms;
    // The rows shown by date were in the order the index would make again: it takes that one.
    if (m_dateOrder)
        prepared->index->adoptOrder(SortColumn::Date, m_dateOrder);
    setIndex(std::move(prepared->index));
    FreedMemory::dropOnWorker(std::exchange(m_dateOrder, nullptr));
    takeFiles(std::move(prepared->files));
    FreedMemory::dropOnWorker(Prepared{nullptr,
                                       {},
                                       std::exchange(m_loggedNames, std::move(prepared->loggedNames)),
                                       std::exchange(m_sharedIds, std::move(prepared->sharedIds)),
                                       std::exchange(m_labels, std::move(prepared->labels)),
                                       std::exchange(m_platforms, std::move(prepared->platforms)),
                                       std::nullopt});
    // A part's rows are not looked for: none shows as missing meanwhile.
    m_filesReady = !m_partial;
    refilter();
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {FilePathRole, FileMissingRole});
    if (choicesChanged)
        Q_EMIT menuChoicesChanged();
    Q_EMIT filesResolved();
    if (m_prepareAgain)
        prepare();
    else if (std::exchange(m_refreshAgain, false))
        refreshFiles();
}

FoundFiles HistoryListModel::filesOf(const EntryStore &entries, const QString &folder, HistoryFileLookup::Listing listing,
                                     const LoggedNames &names,
                                     const std::function<void(std::shared_ptr<FileLookUpParts>)> &post)
{
    auto parts = std::make_shared<FileLookUpParts>(entries, folder, std::move(listing), names, lookupsPerPart);
    if (post)
        post(parts);
    // The look-ups read the listing only: a long list shares them among a few threads, and this
    // one takes parts too.
    const qsizetype threads = std::clamp<qsizetype>(
        std::min<qsizetype>(entries.size() / lookupsPerThread, QThread::idealThreadCount()), 1, maxLookupThreads);
    std::vector<QFuture<void>> others;
    for (qsizetype i = 1; i < threads; ++i)
        others.push_back(WorkPool::run([parts] { parts->takeParts(); }));
    parts->takeParts();
    for (QFuture<void> &other : others)
        other.waitForFinished();
    return parts->joined();
}

std::optional<HistoryListModel::OpeningListing> HistoryListModel::takeOpeningListing(const QString &folder)
{
    std::optional<OpeningListing> opening = std::exchange(m_openingListing, std::nullopt);
    // A file is in place before its row is logged. While the log stands as it did when the
    // listing began, every row read from it names a file that was there to be listed; a row
    // logged since may name one that came after the listing.
    if (!opening || opening->folder != folder || !opening->log
        || LoggedFiles::stampOf(m_library.logPath()) != opening->log)
        return std::nullopt;
    return opening;
}

void HistoryListModel::listOpeningFolder()
{
    const QString folder = m_library.folder();
    // Stamped, and its time taken, before the listing begins: see takeOpeningListing().
    OpeningListing opening{folder, LoggedFiles::stampOf(m_library.logPath()), std::chrono::steady_clock::now(), {}};
    opening.listing = DiskWork::run([folder] { return HistoryFileLookup::Listing::ofFolder(folder); });
    m_openingListing = std::move(opening);
}

void HistoryListModel::takeFiles(FoundFiles files)
{
    FreedMemory::dropOnWorker(std::exchange(m_files, std::move(files)));
    // A located copy outranks the library listing's miss while its entry lives.
    for (auto it = m_resolved.cbegin(); it != m_resolved.cend(); ++it) {
        if (m_files.keptFor(it.key()))
            continue;
        const qsizetype position = positionOf(it.key());
        if (position < 0 || !m_files.has(position, m_entries))
            m_files.set(it.key(), position, m_entries, it.value());
    }
}

bool HistoryListModel::arranging() const
{
    return m_rows.isEmpty() && !m_entries.isEmpty() && (m_index->size() != m_entries.size() || m_unanswered);
}

void HistoryListModel::dropPass()
{
    ++m_pass;
    if (m_passStop)
        m_passStop->store(true, std::memory_order_relaxed);
    m_passStop.reset();
    m_answering = false;
}

void HistoryListModel::refilter()
{
    dropPass();
    const bool indexed = m_index->size() == m_entries.size();
    const bool needsIndex = !m_query.searchText.isEmpty() || !m_query.platformFilter.isEmpty()
        || m_entries.size() > sortedHereAtMost;
    const HistoryFilter::Query &query = m_query;
    const bool everyRowByDate = query.searchText.isEmpty() && query.platformFilter.isEmpty() && !query.sourceFilter
        && query.sortColumn == SortColumn::Date;
    if (needsIndex && !indexed) {
        // Every entry by date, before the index, when nothing is searched or filtered.
        const bool byDate = m_dateOrder && everyRowByDate;
        if (byDate) {
            m_spareRows = HistoryFilter::allInOrder(*m_dateOrder, query.ascending);
        } else if (m_rowsByDateOnly) {
            // Rows shown by date never answered a search, a filter or another column: the list
            // waits for the index instead.
            m_spareRows.clear();
        } else {
            return; // the prepared index brings the answer; rows it gave before stay meanwhile
        }
        m_rowsByDateOnly = byDate;
        showSpareRows();
        return;
    }
    // The rows shown by date are the answer the index gives, which took their order as its own: at
    // a million rows, answering them again was one more pass of a worker after the list was
    // prepared, for the same rows.
    if (indexed && m_rowsByDateOnly && everyRowByDate) {
        m_rowsByDateOnly = false;
        Q_EMIT answered();
        return;
    }
    if (m_entries.size() <= answeredHereAtMost
        && (m_entries.size() <= sortedHereAtMost || m_index->hasOrder(m_query.sortColumn))) {
        takeAnswer(*answerQuery(m_entries, *m_index, m_query, m_searchHits, std::move(m_spareRows), nullptr));
        return;
    }
    // A long list: a worker answers, and the rows shown stay until it has. A later change stops
    // it between two parts of its work, and an answer that arrives after one is not shown: the
    // rows shown are always one query's, whole.
    const quint64 pass = m_pass;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_passStop = stop;
    m_answering = true;
    QPointer<HistoryListModel> self(this);
    WorkPool::run([entries = m_entries, index = m_index, query = m_query, known = m_searchHits,
                       room = std::exchange(m_spareRows, {}), stop]() mutable {
        return answerQuery(entries, *index, query, known, std::move(room), stop.get());
    }).then(QCoreApplication::instance(), [self, pass](std::optional<Answer> answer) {
        if (!self || pass != self->m_pass || !answer) {
            if (answer)
                FreedMemory::dropOnWorker(std::move(*answer));
            return;
        }
        self->m_answering = false;
        self->m_passStop.reset();
        self->takeAnswer(std::move(*answer));
    });
}

std::optional<HistoryListModel::Answer> HistoryListModel::answerQuery(const EntryStore &entries,
                                                                      const HistoryFilter::Index &index,
                                                                      const HistoryFilter::Query &query,
                                                                      const std::vector<SearchHits> &known,
                                                                      QList<qint32> room,
                                                                      const std::atomic<bool> *stop)
{
    Answer answer{std::move(room), query.searchText.toLower(), nullptr};
    const QString &lowerQuery = answer.lowerQuery;
    if (!lowerQuery.isEmpty()) {
        const auto same = std::find_if(known.begin(), known.end(),
                                       [&lowerQuery](const SearchHits &hits) { return hits.lowerQuery == lowerQuery; });
        if (same != known.end()) {
            answer.hits = same->hits;
        } else {
            // The longest known query inside this one kept every row that can match it.
            const SearchHits *within = nullptr;
            for (const SearchHits &hits : known) {
                if (lowerQuery.contains(hits.lowerQuery)
                    && (!within || hits.lowerQuery.size() > within->lowerQuery.size()))
                    within = &hits;
            }
            auto hits = std::make_shared<const std::vector<bool>>(
                index.matching(lowerQuery, within ? within->hits.get() : nullptr, stop));
            if (stop && stop->load(std::memory_order_relaxed))
                return std::nullopt;
            answer.hits = std::move(hits);
        }
    }
    if (!HistoryFilter::filtered(entries, index, query, answer.rows, answer.hits.get(), stop))
        return std::nullopt;
    return answer;
}

void HistoryListModel::takeAnswer(Answer answer)
{
    if (answer.hits) {
        // Newest first: typing on narrows the last answer, taking letters back finds its own.
        const auto same = std::find_if(m_searchHits.begin(), m_searchHits.end(),
                                       [&answer](const SearchHits &known) { return known.lowerQuery == answer.lowerQuery; });
        if (same != m_searchHits.end()) {
            std::rotate(m_searchHits.begin(), same, same + 1);
        } else {
            if (m_searchHits.size() == searchesKept)
                m_searchHits.pop_back();
            m_searchHits.insert(m_searchHits.begin(), SearchHits{answer.lowerQuery, std::move(answer.hits)});
        }
    }
    m_spareRows = std::move(answer.rows);
    m_rowsByDateOnly = false;
    showSpareRows();
    Q_EMIT answered();
}

void HistoryListModel::showSpareRows()
{
    QList<qint32> &rows = m_spareRows;
    m_allShownChecked.reset();
    // The first rows for these entries end the wait that arranging() tells of, even when none
    // are shown: the reset says so.
    const bool firstRows = std::exchange(m_unanswered, false);
    // The shown positions always name the entries the view was told of (they follow a grown log),
    // so that equal positions are equal rows.
    const qsizetype inserted = rows.size() - m_rows.size();
    const bool prefixInsert = inserted > 0 && !m_rows.isEmpty()
        && std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin() + inserted);
    if (rows == m_rows && !(firstRows && rows.isEmpty())) {
        m_rows.swap(rows);
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
    } else if (prefixInsert) {
        beginInsertRows(QModelIndex(), 0, int(inserted) - 1);
        m_rows.swap(rows);
        endInsertRows();
    } else {
        beginResetModel();
        m_rows.swap(rows);
        endResetModel();
    }
    Q_EMIT checksChanged();
}

qsizetype HistoryListModel::positionOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.id(i) == id)
            return i;
    }
    return -1;
}

int HistoryListModel::shownRow(const QUuid &id) const
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_entries.id(m_rows.at(row)) == id)
            return int(row);
    }
    return -1;
}

bool HistoryListModel::isShown(const QModelIndex &index) const
{
    return index.isValid() && !index.parent().isValid() && index.row() < m_rows.size();
}

HistoryEntry HistoryListModel::current(HistoryEntry entry) const
{
    if (m_edited.isEmpty())
        return entry;
    const auto edited = m_edited.constFind(entry.id);
    return edited == m_edited.constEnd() ? entry : *edited;
}

const HistoryEntry HistoryListModel::entryAt(int row) const
{
    return current(m_entries.at(m_rows.at(row)));
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!isShown(index))
        return {};
    // A paint asks for a few roles of each row it draws: each reads only its own field.
    const qsizetype at = m_rows.at(index.row());
    const auto field = [this, at](EntryStore::Field field) { return m_entries.text(at, field); };
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return field(EntryStore::Field::Title);
    case Qt::CheckStateRole:
        return m_checks.at(at) ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        if (m_filesReady && !m_files.has(at, m_entries))
            return missingFileTip();
        return {};
    case EntryIdRole:
        return m_entries.id(at);
    case DateTextRole:
        return CSVLogger::displayDate(field(EntryStore::Field::Date));
    case UsernameRole:
        return field(EntryStore::Field::Username);
    case PlatformRole:
        return field(EntryStore::Field::Platform);
    case LabelRole: {
        // A label set here shows in place of the logged one.
        const auto edited = m_edited.isEmpty() ? m_edited.constEnd() : m_edited.constFind(m_entries.id(at));
        return edited == m_edited.constEnd() ? field(EntryStore::Field::ProjectTag) : edited->projectTag;
    }
    case SourceLineRole: {
        const QUuid id = m_entries.id(at);
        auto it = m_sourceLines.constFind(id);
        if (it == m_sourceLines.constEnd())
            it = m_sourceLines.insert(
                id, HistoryFilter::originalSourceLine(m_library.settings(), current(m_entries.at(at)), m_sources));
        return it.value();
    }
    case FilePathRole:
        return m_files.at(at, m_entries).value_or(QString());
    case FileMissingRole:
        return m_filesReady && !m_files.has(at, m_entries);
    case UrlRole:
        return field(EntryStore::Field::Url);
    }
    return {};
}

bool HistoryListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!isShown(index) || role != Qt::CheckStateRole)
        return false;
    setChecked(idAt(index.row()), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags HistoryListModel::flags(const QModelIndex &index) const
{
    if (!isShown(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(EntryIdRole, "entryId");
    names.insert(DateTextRole, "dateText");
    names.insert(UsernameRole, "username");
    names.insert(TitleRole, "title");
    names.insert(PlatformRole, "platform");
    names.insert(LabelRole, "label");
    names.insert(SourceLineRole, "sourceLine");
    names.insert(FilePathRole, "filePath");
    names.insert(FileMissingRole, "fileMissing");
    names.insert(UrlRole, "url");
    return names;
}

void HistoryListModel::setSearchText(const QString &text)
{
    if (text == m_query.searchText)
        return;
    m_query.searchText = text;
    refilter();
    Q_EMIT queryChanged();
}

void HistoryListModel::setPlatformFilter(const QString &platform)
{
    if (platform == m_query.platformFilter)
        return;
    m_query.platformFilter = platform;
    refilter();
    Q_EMIT queryChanged();
}

void HistoryListModel::setSourceFilter(const std::optional<HistoryFilter::SourceFilter> &filter)
{
    m_query.sourceFilter = filter;
    refilter();
    Q_EMIT queryChanged();
}

void HistoryListModel::clickHeader(SortColumn column)
{
    if (column == m_query.sortColumn) {
        m_query.ascending = !m_query.ascending;
    } else {
        m_query.sortColumn = column;
        m_query.ascending = column != SortColumn::Date;
    }
    refilter();
    Q_EMIT queryChanged();
}

QString HistoryListModel::columnTitle(SortColumn column)
{
    switch (column) {
    case SortColumn::Date:
        return QStringLiteral("Date");
    case SortColumn::Username:
        return QStringLiteral("Username");
    case SortColumn::Title:
        return QStringLiteral("Title");
    case SortColumn::Platform:
        return QStringLiteral("Platform");
    case SortColumn::Label:
        return QStringLiteral("Label");
    }
    return {};
}

QStringList HistoryListModel::allLabels() const
{
    return m_labels;
}

QStringList HistoryListModel::allPlatforms() const
{
    return m_platforms;
}

bool HistoryListModel::isChecked(const QUuid &id) const
{
    const qsizetype position = positionOf(id);
    return position >= 0 ? m_checks.at(position) : m_checks.isAway(id);
}

void HistoryListModel::setChecked(const QUuid &id, bool on)
{
    const int row = shownRow(id);
    const qsizetype position = row >= 0 ? m_rows.at(row) : positionOf(id);
    if (!(position >= 0 ? m_checks.set(position, on) : m_checks.setAway(id, on)))
        return;
    m_allShownChecked.reset();
    if (row >= 0)
        Q_EMIT dataChanged(index(int(row)), index(int(row)), {Qt::CheckStateRole});
    Q_EMIT checksChanged();
}

void HistoryListModel::checkEntriesWithLabel(const QString &label)
{
    if (label.isEmpty())
        return;
    bool changed = false;
    const QByteArray labelText = label.toUtf8();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const auto edited = m_edited.isEmpty() ? m_edited.cend() : m_edited.constFind(m_entries.id(i));
        if (edited == m_edited.cend() ? m_entries.utf8(i, EntryStore::Field::ProjectTag) == QByteArrayView(labelText)
                                      : edited->projectTag == label)
            changed |= m_checks.set(i, true);
    }
    if (changed)
        checksAllChanged();
}

void HistoryListModel::clearChecks()
{
    if (m_checks.clear())
        checksAllChanged();
}

void HistoryListModel::checksAllChanged()
{
    m_allShownChecked.reset();
    Q_EMIT checksChanged();
}

void HistoryListModel::labelsNotStored(qsizetype count)
{
    if (m_demo)
        return;
    ErrorLogger::log(QStringLiteral("%1 project label(s) could not be written to the download log").arg(count),
                     QStringLiteral("history labels"));
    m_library.reloadEntries();
}

void HistoryListModel::setLabel(const QUuid &id, const QString &label)
{
    setLabels({id}, label);
}

QList<HistoryEntry> HistoryListModel::setLabels(const QSet<QUuid> &ids, const QString &label)
{
    if (ids.isEmpty())
        return {};
    return labelWhere([this, &ids](qsizetype i) { return ids.contains(m_entries.id(i)); }, ids.size(), label);
}

QList<HistoryEntry> HistoryListModel::labelChecked(const QString &label)
{
    return labelWhere([this](qsizetype i) { return m_checks.at(i); }, m_checks.loadedCount(), label);
}

template <typename Picks>
QList<HistoryEntry> HistoryListModel::labelWhere(const Picks &picked, qsizetype atMost, const QString &label)
{
    QList<HistoryEntry> labelled;
    if (atMost == 0)
        return labelled;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (!picked(i))
            continue;
        const HistoryEntry entry = m_entries.at(i);
        HistoryEntry edited = current(entry);
        edited.projectTag = label;
        labelled.append(edited);
        m_sourceLines.remove(entry.id);
        m_edited.insert(entry.id, std::move(edited));
        // A single edit stops where its entry is, as a look-up would.
        if (labelled.size() == atMost)
            break;
    }
    if (labelled.isEmpty())
        return labelled;
    int first = -1;
    int last = -1;
    qsizetype shown = 0;
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (!picked(m_rows.at(row)))
            continue;
        if (first < 0)
            first = int(row);
        last = int(row);
        if (++shown == labelled.size())
            break;
    }
    if (first >= 0)
        Q_EMIT dataChanged(index(first), index(last), {LabelRole});
    offerLabel(label);
    return labelled;
}

void HistoryListModel::offerLabel(const QString &label)
{
    // A label no longer used leaves the menu with the next read of the log.
    if (label.isEmpty())
        return;
    const auto at = std::lower_bound(m_labels.begin(), m_labels.end(), label);
    if (at == m_labels.end() || *at != label) {
        m_labels.insert(at, label);
        Q_EMIT menuChoicesChanged();
    }
}

void HistoryListModel::setOriginalSource(const QString &key, const OriginalSource &source)
{
    m_sources.insert(key, source);
    m_sourceLines.clear();
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SourceLineRole});
    // The search looks into the sources through the index: made again, so that the new source
    // is found at once. The old index keeps answering until then.
    prepareAfterCurrent();
}

bool HistoryListModel::allShownChecked() const
{
    if (!m_allShownChecked)
        m_allShownChecked = m_checks.allOf(m_rows);
    return *m_allShownChecked;
}

void HistoryListModel::setAllShownChecked(bool on)
{
    if (m_rows.isEmpty())
        return;
    m_checks.setAll(m_rows, on, m_entries.size());
    checksAllChanged();
    m_allShownChecked = on;
}

QList<HistoryEntry> HistoryListModel::checkedEntries() const
{
    QList<HistoryEntry> checked;
    if (m_checks.loadedCount() == 0)
        return checked;
    checked.reserve(m_checks.loadedCount());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_checks.at(i))
            checked.append(current(m_entries.at(i)));
    }
    return checked;
}

QString HistoryListModel::selectionSummary() const
{
    return HistoryFilter::selectionSummary(m_checks.loadedCount());
}

std::optional<QString> HistoryListModel::fileFor(const QUuid &id) const
{
    if (auto kept = m_files.keptFor(id))
        return kept;
    const qsizetype position = positionOf(id);
    return position >= 0 ? m_files.at(position, m_entries) : std::nullopt;
}

QSet<QUuid> HistoryListModel::checkedWithFiles() const
{
    QSet<QUuid> ids;
    if (m_checks.loadedCount() == 0)
        return ids;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_checks.at(i) && m_files.has(i, m_entries))
            ids.insert(m_entries.id(i));
    }
    return ids;
}

void HistoryListModel::setResolvedFile(const QUuid &id, const QString &path)
{
    m_resolved.insert(id, path);
    m_files.set(id, positionOf(id), m_entries, path);
    const int row = shownRow(id);
    if (row >= 0)
        Q_EMIT dataChanged(index(int(row)), index(int(row)), {FilePathRole, FileMissingRole, Qt::ToolTipRole});
}

std::optional<QString> HistoryListModel::rowFile(const HistoryEntry &entry)
{
    std::optional<QString> file = fileFor(entry.id);
    if (!file || QFileInfo::exists(*file) || QFileInfo(*file).isSymLink())
        return file;
    // Gone since the folder was listed: the row must not hand out a dead path, nor, worse, what
    // a later file of that name turns out to be. One look-up of this entry now.
    m_resolved.remove(entry.id);
    if (m_demo)
        file.reset();
    else
        file = HistoryFileLookup::findFile(entry, m_library.folder(), m_loggedNames);
    m_files.set(entry.id, positionOf(entry.id), m_entries, file);
    const int row = shownRow(entry.id);
    if (row >= 0)
        Q_EMIT dataChanged(index(int(row)), index(int(row)), {FilePathRole, FileMissingRole, Qt::ToolTipRole});
    return file;
}

QString HistoryListModel::thumbnailKey(const HistoryEntry &entry) const
{
    if (entry.videoId.isEmpty())
        return entry.filename;
    if (m_sharedIds.contains(entry.videoId))
        return entry.videoId + QLatin1Char('/') + entry.filename;
    return entry.videoId;
}

void HistoryListModel::refreshFiles()
{
    // A part's rows are not looked for (see prepare()). A prepare on its way lists the folder
    // too, but before this change: the folder is listed once more after it, and only the folder:
    // the index and the menus' choices do not depend on it.
    if (m_demo || m_partial)
        return;
    // Labels set here since the index was made reach the search with the next one.
    if (!m_edited.isEmpty()) {
        prepareAfterCurrent();
        return;
    }
    // The prepare that waits for the sources lists the folder too, and after this change.
    if (m_awaitingSources)
        return;
    if (m_preparing) {
        m_refreshAgain = true;
        return;
    }
    const quint64 generation = m_generation;
    m_filesListedAt = std::chrono::steady_clock::now();
    const quint64 listing = ++m_filesListing;
    m_filesListedNames.reset();
    QPointer<HistoryListModel> self(this);
    const QString folder = m_library.folder();
    QFuture<std::pair<FoundFiles, FolderNames>> listed =
        WorkPool::run([entries = m_entries, folder, names = m_loggedNames] {
            HistoryFileLookup::Listing listing =
                HistoryFileLookup::Listing::ofFolder(folder, HistoryFileLookup::Listing::Lookups::Many, &names);
            const FolderNames listedNames = listing.listedNames();
            FoundFiles files = filesOf(entries, folder, std::move(listing), names);
            FreedMemory::release();
            return std::pair(std::move(files), listedNames);
        });
    LaterTurn::handBack(std::move(listed), [self, generation, listing, folder](std::pair<FoundFiles, FolderNames> found) {
        auto &[files, listedNames] = found;
        // Entries read since, or a prepare started since, bring their own.
        if (!self || generation != self->m_generation) {
            FreedMemory::dropOnWorker(std::move(files));
            return;
        }
        if (listing == self->m_filesListing)
            self->m_filesListedNames = ListedFolder{folder, listedNames};
        self->takeFiles(std::move(files));
        if (!self->m_rows.isEmpty())
            Q_EMIT self->dataChanged(self->index(0), self->index(int(self->m_rows.size()) - 1),
                                     {FilePathRole, FileMissingRole, Qt::ToolTipRole});
        Q_EMIT self->filesResolved();
    });
}

void HistoryListModel::refreshFilesUnlessListedSince(std::chrono::steady_clock::time_point since, const QString &folder,
                                                     const std::optional<FolderNames> &names)
{
    if (m_filesListedAt && *m_filesListedAt >= since)
        return;
    // The scan found the names the rows' files were found among: its listing tells nothing new.
    // The list's first listing is made as it opens, before the library watcher's first scan lists
    // the folder: at a million rows, looking for every file again only for that took a hundred
    // thousand files listed and looked up once more.
    if (names && m_filesListedNames && m_filesListedNames->folder == folder && m_filesListedNames->names == *names)
        return;
    refreshFiles();
}

std::optional<QString> HistoryListModel::resolvedFile(const QUuid &id) const
{
    const auto it = m_resolved.constFind(id);
    return it == m_resolved.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QString HistoryListModel::missingFileTip()
{
    return QStringLiteral("file not found in library. check Settings > library stats > library audit");
}

QString HistoryListModel::filmIconTip(bool fileFound)
{
    return fileFound ? QStringLiteral("drag to use file \u00B7 right-click for options") : missingFileTip();
}
