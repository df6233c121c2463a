#include "core/records/LibraryEntries.h"

#include "core/base/ByteRuns.h"
#include "core/base/FreedMemory.h"
#include "core/base/LaterTurn.h"
#include "core/base/WorkPool.h"
#include "core/records/CSVLogger.h"
#include "core/records/DownloadLog.h"
#include "core/records/HistoryEntries.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <limits>

// What one read of the log gives, ready to be taken over as it is.
struct LibraryEntries::Loaded
{
    EntryStore entries;
    QStringList labels;
    Index index;
    std::shared_ptr<LoggedFiles> logged;
    // For a read of appended rows: the duplicate test's index that `logged` adds to. Its `logged`
    // and its index's file names then hold only the appended rows'.
    std::shared_ptr<LoggedFiles> addsTo;
    // The version of the entries the read carried the ids from, when it only added rows to them.
    std::optional<quint64> grewFrom;
    // Where it ended, for a read of what is appended next.
    std::optional<LogReadMark> mark;
    // A read of appended rows that found the log as the last read left it: the duplicate test's
    // index has nothing to take from it.
    bool untouched = false;
};

namespace {

// Allocations from this size on are mapped on their own, and unmapped when freed.
constexpr int kOwnMappingFrom = 1 << 20;

void mapLargeAllocationsApart()
{
    // A read of a large log frees tables of tens of megabytes (its parts, its fold, its sorts)
    // while the entries and their look-ups it made stay. glibc's allocator raises the size from
    // which it maps an allocation on its own to that of the largest one freed, so what came after
    // was carved from its heaps among the lasting tables, and the holes it left stayed resident:
    // 30 to 50 MB at a million rows, that giving back what was freed did not return. A size
    // set here stays fixed.
#if defined(__GLIBC__)
    static const int set = mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    Q_UNUSED(set);
#endif
}

} // namespace

LibraryEntries::LibraryEntries(DownloadLog &log, QObject *parent)
    : QObject(parent)
    , m_log(log)
{
    mapLargeAllocationsApart();
    m_reloadAfterChanges.setSingleShot(true);
    m_reloadAfterChanges.setInterval(100);
    connect(&m_reloadAfterChanges, &QTimer::timeout, this, &LibraryEntries::reload);
}

LibraryEntries::~LibraryEntries()
{
    m_whenReady.open();
}

void LibraryEntries::reloadSoon()
{
    // A burst of writes (a merge, a batch of downloads or adoptions) gives one read.
    m_reloadAfterChanges.start();
}

void LibraryEntries::forget()
{
    setLoggedFiles(nullptr);
    m_entries.clear();
    m_newest.clear();
    FreedMemory::dropOnWorker(std::exchange(m_unindexed, {}));
    m_unindexedNames = {};
    m_readMark.reset();
    m_shownSinceRead = 0;
    noteReplaced(std::nullopt);
    m_labels.clear();
    m_index = {};
    if (m_ready) {
        m_ready = false;
        m_whenReady.close();
    }
}

void LibraryEntries::addAppended(const LoggedRow &row)
{
    if (!row.holds(CSVLogger::columnIndex(CSVLogger::Column::Filename)))
        return;
    HistoryEntry entry = HistoryEntries::entryFromRow(row);
    m_index.fileNames.add(entry.filename);
    const QString &label = entry.projectTag;
    if (!label.isEmpty()) {
        const auto at = std::lower_bound(m_labels.begin(), m_labels.end(), label);
        if (at == m_labels.end() || *at != label)
            m_labels.insert(at, label);
    }
    ++m_shownSinceRead;
    // Put in front of the entries; a holder of them (the history list) keeps its copy, and only
    // the newest block of rows is copied for it.
    m_entries.prepend(entry);
    // Until the whole read is ready the history shows the newest rows read ahead: the row joins
    // them, where alone in the entries it would stand for the whole history.
    if (!m_ready && !m_newest.isEmpty())
        m_newest.prepend(entry);
    noteReplaced(m_version);
    indexAppended(entry, m_entries.size() - 1);
    Q_EMIT changed();
}

namespace {

// From this many video ids the look-ups' two sorts run on two threads.
constexpr size_t sortedApartFrom = 65536;

quint32 entryKeyOf(QByteArrayView text)
{
    const size_t hash = qHash(text, 0x9e3779b97f4a7c15ULL);
    return quint32(quint64(hash) >> 32 ^ quint64(hash));
}

// A row's place, counted from the oldest: the entries' positions are four bytes wherever they
// are kept (a list shows them as a model's int rows).
quint32 keyedRow(qsizetype row)
{
    Q_ASSERT(row >= 0 && row <= qsizetype(std::numeric_limits<quint32>::max()));
    return quint32(row);
}

quint32 entryKeyOf(const QString &text)
{
    return entryKeyOf(QByteArrayView(text.toUtf8()));
}

} // namespace

void LibraryEntries::indexAppended(const HistoryEntry &entry, qsizetype position)
{
    // Positions count from the oldest entry, so the others keep theirs.
    m_index.recentURL.push_back({entryKeyOf(entry.url), keyedRow(position)});
    if (!entry.videoId.isEmpty())
        m_index.recentVideoId.push_back({entryKeyOf(entry.videoId), keyedRow(position)});
}

QFuture<void> LibraryEntries::whenReady()
{
    if (!m_ready && !m_loading)
        reload();
    return m_whenReady.future();
}

std::shared_ptr<LoggedFiles> LibraryEntries::loggedFiles() const
{
    QMutexLocker guard(&m_loggedMutex);
    return m_logged;
}

std::shared_ptr<LoggedFiles> LibraryEntries::setLoggedFiles(std::shared_ptr<LoggedFiles> files)
{
    QMutexLocker guard(&m_loggedMutex);
    return std::exchange(m_logged, std::move(files));
}

std::optional<HistoryEntry> LibraryEntries::lookUp(std::vector<Keyed> Sorted::*sorted, const std::vector<Keyed> &recent,
                                                   EntryStore::Field field, const QString &text) const
{
    const QByteArray utf8 = text.toUtf8();
    const quint32 key = entryKeyOf(QByteArrayView(utf8));
    const auto holds = [&](qsizetype row) { return m_entries.physicalUtf8(row, field) == QByteArrayView(utf8); };
    for (auto row = recent.crbegin(); row != recent.crend(); ++row) {
        if (row->hash == key && holds(row->row))
            return m_entries.at(m_entries.physical(row->row));
    }
    // The rows that reads of appended rows added are newer than those of the whole read.
    for (const Sorted *part : {m_index.grown.get(), m_index.read.get()}) {
        if (!part)
            continue;
        const std::vector<Keyed> &keys = part->*sorted;
        auto found = std::lower_bound(keys.cbegin(), keys.cend(), key,
                                      [](const Keyed &keyed, quint32 hash) { return keyed.hash < hash; });
        for (; found != keys.cend() && found->hash == key; ++found) {
            if (holds(found->row))
                return m_entries.at(m_entries.physical(found->row));
        }
    }
    return std::nullopt;
}

std::optional<HistoryEntry> LibraryEntries::entryForURL(const QString &url) const
{
    return lookUp(&Sorted::byURL, m_index.recentURL, EntryStore::Field::Url, url);
}

std::optional<HistoryEntry> LibraryEntries::entryForVideoId(const QString &videoId) const
{
    const QString id = videoId.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return lookUp(&Sorted::byVideoId, m_index.recentVideoId, EntryStore::Field::VideoId, id);
}

void LibraryEntries::reload()
{
    const quint64 generation = ++m_loadGeneration;
    const QString path = m_log.csvPath();
    m_loading = true;
    // A long log's newest rows are what the user waits for: they are read with the machine to
    // themselves, and the whole read starts once they are handed over. Beside it (its threads and its
    // fold) they took twice as long, for a whole read that ended no sooner.
    if (!m_ready && readNewest(path, generation))
        return;
    readWhole(path, generation);
}

void LibraryEntries::readWhole(const QString &path, quint64 generation)
{
    // An earlier read's entries are of no use to anyone now.
    FreedMemory::dropOnWorker(std::exchange(m_unindexed, {}));
    m_unindexedNames = {};
    // Everything but the hand-over is done on the worker: at 100,000 rows even building the
    // look-ups would hold the GUI thread for more than a frame.
    QFuture<std::shared_ptr<Loaded>> read = WorkPool::run([self = QPointer<LibraryEntries>(this), generation, path, previous = m_entries,
                       previousVersion = m_version, appended = appendedSinceRead(), newest = m_newest,
                       first = !m_ready] {
        // A log that only grew is read from where the last read ended, and one untouched since
        // not at all: the history reads the log each time it is shown, whole that was a million
        // rows read again for nothing.
        if (appended) {
            if (auto loaded = loadAppended(path, *appended, previous, previousVersion))
                return loaded;
        }
        auto loaded = std::make_shared<Loaded>();
        loaded->logged = std::make_shared<LoggedFiles>();
        QSet<QString> labels;
        LoggedNames fileNames;
        loaded->entries = HistoryEntries::loadEntriesFrom(path, loaded->logged.get(), &labels, &fileNames);
        // The rows read before keep their ids here: whoever holds the entries would otherwise
        // copy every one of them on the GUI thread to give them back.
        if (HistoryEntries::keepIds(loaded->entries, previous))
            loaded->grewFrom = previousVersion;
        // The first read's entries are handed over ahead of their look-ups, so that a window can
        // prepare them meanwhile: their ids must be the ones they are installed with.
        if (first && !newest.isEmpty())
            HistoryEntries::carryIds(loaded->entries, newest);
        loaded->labels = QStringList(labels.cbegin(), labels.cend());
        std::sort(loaded->labels.begin(), loaded->labels.end());
        labels = {};
        // The read's own memory (its parts, its table of names) is given back before the look-ups
        // take theirs: kept by the allocator, it would stand on top of them as the read's peak.
        FreedMemory::release();
        if (first) {
            // The window that prepares the first read's entries takes the file names with them:
            // made once, by the read, where each made its own beside the other.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, entries = loaded->entries, names = QtFuture::makeReadyFuture(fileNames)]() mutable {
                    if (self && generation == self->m_loadGeneration && !self->m_ready) {
                        self->m_unindexed = std::move(entries);
                        self->m_unindexedNames = names;
                        Q_EMIT self->unindexedRead();
                    }
                },
                Qt::QueuedConnection);
        }
        loaded->index = indexOf(loaded->entries, std::move(fileNames));
        // A read that met no row may not have met the header either: the next reads it whole.
        if (loaded->logged->stamp && !loaded->entries.isEmpty())
            loaded->mark = LogReadMark::of(path, *loaded->logged->stamp);
        return loaded;
    });
    // The entries are looked for only on the GUI thread, where the library is destroyed, never
    // from the worker while it closes.
    LaterTurn::handBack(std::move(read), [self = QPointer<LibraryEntries>(this), generation](std::shared_ptr<Loaded> loaded) {
        // A later read was asked for (another write, another folder): only its answer counts.
        if (!self || generation != self->m_loadGeneration)
            return;
        self->m_loading = false;
        // Moved out, so that the future's copy shares nothing: a prepend would copy them all.
        self->install(std::move(*loaded));
    });
}

bool LibraryEntries::readNewest(const QString &path, quint64 generation)
{
    const qint64 bytes = HistoryEntries::newestFirstBytes(QFileInfo(path).size());
    if (bytes == 0)
        return false;
    LaterTurn::handBack(
        WorkPool::run([path, bytes] { return HistoryEntries::loadNewestEntriesFrom(path, bytes); }),
        [self = QPointer<LibraryEntries>(this), generation, path](EntryStore newest) {
            // A later read was asked for (another write, another folder): it reads on its own.
            if (!self || generation != self->m_loadGeneration)
                return;
            // Only until the whole read of the same log is ready.
            if (!self->m_ready && !newest.isEmpty() && self->m_log.csvPath() == path) {
                // A read again after a write: the rows shown before keep their ids, and their checks.
                if (!self->m_newest.isEmpty())
                    HistoryEntries::carryIds(newest, self->m_newest);
                self->m_newest = std::move(newest);
                Q_EMIT self->newestRead();
                // One who took the rows may have asked for another read already.
                if (!self || generation != self->m_loadGeneration)
                    return;
            }
            self->readWhole(path, generation);
        });
    return true;
}

void LibraryEntries::install(Loaded loaded)
{
    // The rows shown ahead of the read keep their ids, and with them their checks.
    if (!m_newest.isEmpty()) {
        HistoryEntries::carryIds(loaded.entries, m_newest);
        FreedMemory::dropOnWorker(std::exchange(m_newest, {}));
    }
    FreedMemory::dropOnWorker(std::exchange(m_unindexed, {}));
    m_unindexedNames = {};
    // What is replaced goes on a worker: freeing 100,000 entries, or the index of their files,
    // takes the GUI thread longer than a frame. Whoever still shares them keeps them alive.
    Loaded replaced;
    if (loaded.addsTo) {
        // Without them, the next read reads the log whole and makes the index anew.
        if (!addAppendedRead(loaded))
            loaded.mark.reset();
    } else {
        replaced.logged = setLoggedFiles(std::move(loaded.logged));
    }
    replaced.entries = std::exchange(m_entries, std::move(loaded.entries));
    m_readMark = std::move(loaded.mark);
    m_shownSinceRead = 0;
    noteReplaced(loaded.grewFrom);
    replaced.labels = std::exchange(m_labels, std::move(loaded.labels));
    replaced.index = std::exchange(m_index, std::move(loaded.index));
    // What the read itself used (the file, its decoded rows) is free by now too.
    FreedMemory::dropOnWorker(std::move(replaced), FreedMemory::Release::Now);
    markReady();
    Q_EMIT changed();
}

std::optional<LibraryEntries::Appended> LibraryEntries::appendedSinceRead()
{
    if (!m_readMark || !m_logged)
        return std::nullopt;
    // Nothing of a million rows is copied: the read's rows are added to the duplicate test's
    // index and the file names when it is handed over, and the look-ups are shared.
    return Appended{*m_readMark, m_logged, m_index.read, m_index.grown, m_labels, m_shownSinceRead};
}

bool LibraryEntries::addAppendedRead(Loaded &loaded)
{
    // The names belong to this thread. Moved out, so that no copy makes the union copy them all.
    LoggedNames names = std::exchange(m_index.fileNames, {});
    names.unite(loaded.index.fileNames);
    loaded.index.fileNames = std::move(names);
    if (m_logged != loaded.addsTo)
        return false;
    // Nothing to take: the lock is not even asked for. Another task may hold it for a moment at
    // any time (the master log's mend, at launch), and a read that could not hand over made the
    // next read a whole one, a million rows read for a log that had not changed.
    if (loaded.untouched)
        return true;
    // The duplicate test reads and changes its index under the log's lock, on any thread. A write
    // that holds it is not waited for: it may be searching the whole log.
    if (!m_log.lock().tryLock())
        return false;
    m_logged->unite(*loaded.logged);
    // It holds every row up to where the read ended now: the log as the read found it, if the
    // read found one state of it.
    m_logged->stamp = loaded.logged->stamp;
    m_log.lock().unlock();
    return true;
}

std::shared_ptr<LibraryEntries::Loaded> LibraryEntries::loadAppended(const QString &path, const Appended &from,
                                                       const EntryStore &previous, quint64 previousVersion)
{
    const std::unique_ptr<QFile> file = from.mark.openKept(path);
    if (!file || from.shown > previous.size())
        return nullptr;
    const auto stampBefore = LoggedFiles::stampOf(path);
    auto loaded = std::make_shared<Loaded>();
    loaded->logged = std::make_shared<LoggedFiles>();
    loaded->addsTo = from.logged;
    QSet<QString> labels(from.labels.cbegin(), from.labels.cend());
    LoggedNames addedNames;
    const EntryStore added =
        HistoryEntries::loadEntriesAfter(*file, from.mark.end(), loaded->logged.get(), &labels, &addedNames);

    // The rows of the last read; those shown since it are among the appended ones. An appended
    // row that folds into one of them is left to a whole read.
    QSet<QByteArrayView> names;
    names.reserve(added.size());
    for (qsizetype i = 0; i < added.size(); ++i) {
        const QByteArrayView name = added.utf8(i, EntryStore::Field::Filename);
        if (!name.isEmpty())
            names.insert(name);
    }
    if (!names.isEmpty()) {
        for (qsizetype i = from.shown; i < previous.size(); ++i) {
            if (names.contains(previous.utf8(i, EntryStore::Field::Filename)))
                return nullptr;
        }
    }
    // The rows of the last read are shared, not copied: those shown since are dropped from the
    // front (the newest blocks), and the appended rows put there.
    loaded->entries = previous;
    if (from.shown > 0)
        loaded->entries.removeNewest(from.shown);
    loaded->entries.prependAll(added);
    if (HistoryEntries::keepIds(loaded->entries, previous))
        loaded->grewFrom = previousVersion;
    loaded->labels = QStringList(labels.cbegin(), labels.cend());
    std::sort(loaded->labels.begin(), loaded->labels.end());
    // The rows of the last read keep their places (counted from the oldest) and their look-ups.
    loaded->index.read = from.read;
    loaded->index.grown = sortedWith(from.grown, loaded->entries, previous.size() - from.shown);
    loaded->index.fileNames = std::move(addedNames);
    if (stampBefore && stampBefore == LoggedFiles::stampOf(path)) {
        loaded->mark = LogReadMark::of(path, *stampBefore);
        if (loaded->mark)
            loaded->logged->stamp = stampBefore;
        loaded->untouched = added.isEmpty() && *stampBefore == from.mark.stamp();
    }
    return loaded;
}

LibraryEntries::Index LibraryEntries::indexOf(const EntryStore &entries, LoggedNames fileNames)
{
    Index index;
    index.read = sortedWith(nullptr, entries, 0);
    // Shared with a window that took them with the entries.
    index.fileNames = std::move(fileNames);
    return index;
}

std::shared_ptr<const LibraryEntries::Sorted> LibraryEntries::sortedWith(const std::shared_ptr<const Sorted> &sorted,
                                                                         const EntryStore &entries, qsizetype from)
{
    if (from >= entries.size())
        return sorted;
    auto result = std::make_shared<Sorted>();
    if (sorted)
        *result = *sorted;
    // Sized exactly: a look-up lives as long as the entries.
    qsizetype videoIds = 0;
    for (qsizetype row = from; row < entries.size(); ++row)
        videoIds += entries.physicalUtf8(row, EntryStore::Field::VideoId).isEmpty() ? 0 : 1;
    result->byURL.reserve(result->byURL.size() + size_t(entries.size() - from));
    result->byVideoId.reserve(result->byVideoId.size() + size_t(videoIds));
    for (qsizetype row = from; row < entries.size(); ++row) {
        const qsizetype ahead = entries.physical(row + EntryStore::prefetchAhead);
        entries.prefetch(ahead, EntryStore::Field::Url);
        entries.prefetch(ahead, EntryStore::Field::VideoId);
        result->byURL.push_back({entryKeyOf(entries.physicalUtf8(row, EntryStore::Field::Url)), keyedRow(row)});
        const QByteArrayView videoId = entries.physicalUtf8(row, EntryStore::Field::VideoId);
        if (!videoId.isEmpty())
            result->byVideoId.push_back({entryKeyOf(videoId), keyedRow(row)});
    }
    // The newest row first among equal hashes: the first that holds the text answers.
    const auto order = [](const Keyed &a, const Keyed &b) { return a.hash != b.hash ? a.hash < b.hash : a.row > b.row; };
    const auto sort = [&order](std::vector<Keyed> &keyed) {
        ByteRuns::sort(keyed.data(), keyed.size(), 24, [](const Keyed &k, int shift) { return (k.hash >> shift) & 0xff; }, order);
    };
    // A whole read's two sorts run side by side; an append's few rows are sorted here.
    const auto sortVideoIds = [&result, &sort] { sort(result->byVideoId); };
    const bool apart = result->byVideoId.size() >= sortedApartFrom;
    QFuture<void> idsSorted = apart ? WorkPool::run(sortVideoIds) : QFuture<void>();
    sort(result->byURL);
    if (apart)
        idsSorted.waitForFinished();
    else
        sortVideoIds();
    return result;
}

void LibraryEntries::noteReplaced(std::optional<quint64> grewFrom)
{
    // A read that started before a row was appended grew from a version already gone.
    if (grewFrom && *grewFrom != m_version)
        grewFrom.reset();
    m_grewFrom = grewFrom;
    m_addedSince = grewFrom ? m_entries.size() - m_versionSize : 0;
    ++m_version;
    m_versionSize = m_entries.size();
}

std::optional<qsizetype> LibraryEntries::addedSince(quint64 version) const
{
    if (version == m_version)
        return 0;
    if (m_grewFrom && *m_grewFrom == version)
        return m_addedSince;
    return std::nullopt;
}

void LibraryEntries::markReady()
{
    m_ready = true;
    m_whenReady.open();
}
