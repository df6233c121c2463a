#include "core/records/HistoryEntries.h"

#include "core/base/ByteSearch.h"
#include "core/base/OwnThreads.h"
#include "core/base/PlatformDetector.h"
#include "core/base/PlatformDetectorDetail.h"
#include "core/base/ResidentMemory.h"
#include "core/base/WordHash.h"
#include "core/base/WorkPool.h"
#include "core/records/CSVLogger.h"
#include "core/records/CSVLogScan.h"
#include "core/records/LogColumns.h"
#include "core/records/LogFieldSplitter.h"
#include "core/records/LogParts.h"
#include "core/records/LoggedFiles.h"
#include "core/records/TextSlabs.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <QtConcurrentRun>

#include <utility>

#include <algorithm>
#include <atomic>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace HistoryEntries {

namespace {

std::atomic<void (*)()> g_readObserver = nullptr;

// A log this long takes more than a moment to read whole: its newest rows are read first.
constexpr qint64 kNewestFirstFrom = 16 * 1024 * 1024;
// About 7,000 rows of a typical log: a screenful many times over, read in a few milliseconds.
constexpr qint64 kNewestBytes = 2 * 1024 * 1024;
std::atomic<qint64> g_newestFirstFrom = kNewestFirstFrom;
std::atomic<qint64> g_newestBytes = kNewestBytes;

// The standard 36-character text form, in either case, as a UUID parser accepts it.
bool isUuidText(QByteArrayView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

bool isSchemeCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-'
        || c == '.';
}

// The "scheme://authority" an address (its UTF-8) starts with, up to its path, query or fragment:
// of an address in that form, derivePlatform reads nothing else (the parsed host, and whether it
// parses). Empty for text in any other form. Every byte it looks for is ASCII, so none is ever
// found inside a longer character.
QByteArrayView addressStart(QByteArrayView url)
{
    // Compared byte by byte: asked of every row, Qt's prefix test was a call and a compare of
    // memory each time.
    const qsizetype size = url.size();
    const char *const at = url.data();
    if (size < 4 || at[0] != 'h' || at[1] != 't' || at[2] != 't' || at[3] != 'p')
        return {};
    qsizetype end = 4;
    while (end < size && isSchemeCharacter(at[end]))
        ++end;
    if (size - end < 3 || at[end] != ':' || at[end + 1] != '/' || at[end + 2] != '/')
        return {};
    return url.first(ByteSearch::firstOf<'/', '?', '#'>(at, end + 3, size));
}

// The platform shown for `host`, lower case, as a parse of its address gives it.
QString platformOfHost(QString host)
{
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);

    if (auto brand = PlatformDetector::brandOfHost(host))
        return *brand;

    if (host.contains(QLatin1String("twitter.com")) || host == QLatin1String("x.com"))
        return QStringLiteral("X/Twitter");

    // The text before the first dot, as section() gives it, without splitting the whole host.
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    return PlatformDetector::detail::upperFirst(dot < 0 ? host : host.first(dot));
}

// The UTF-8 of derivePlatform for the address whose UTF-8 is `url`. A plain host, as nearly every
// address has, is read from the bytes as they stand: decoding and parsing each site's address took
// a twentieth of a short log's load.
QByteArray platformUtf8(QByteArrayView url)
{
    if (url.startsWith("http")) {
        if (const auto host = PlatformDetector::plainHost(url))
            return platformOfHost(QString::fromLatin1(*host).toLower()).toUtf8();
    }
    return derivePlatform(CSVLogger::detail::decodeField(url)).toUtf8();
}

// platformUtf8 of `url`, whose "scheme://authority" is `start`, from the platforms of the sites
// every reader has met, in this load and every earlier one: a library can hold thousands of sites,
// and each reader parsing each one took a twentieth of a load. Any thread.
QByteArray sharedPlatformOf(QByteArrayView start, QByteArrayView url)
{
    // Far more sites than any library holds: past them the table starts again.
    constexpr qsizetype kMostSites = 1 << 16;
    static std::mutex lock;
    static QHash<QByteArray, QByteArray> known;
    const QByteArray key = QByteArray::fromRawData(start.data(), start.size());
    {
        const std::lock_guard guard(lock);
        if (const auto found = known.constFind(key); found != known.cend())
            return *found;
    }
    // Parsed outside the lock: another reader's parse of the same site gives the same.
    QByteArray platform = platformUtf8(url);
    const std::lock_guard guard(lock);
    if (known.size() >= kMostSites)
        known.clear();
    return *known.insert(start.toByteArray(), std::move(platform));
}

// derivePlatform parses the whole address; a library holds a handful of sites, so one reader asks
// the shared table (sharedPlatformOf) once per site.
class PlatformCache
{
public:
    // The UTF-8 of derivePlatform for the address whose UTF-8 is `url`; valid until the next call.
    QByteArrayView platformOf(QByteArrayView url)
    {
        const QByteArrayView start = addressStart(url);
        if (start.isEmpty()) {
            other_ = platformUtf8(url);
            return other_;
        }
        const size_t hash = size_t(WordHash::of(start));
        Slot &slot = slots_[hash & (kSlots - 1)];
        if (slot.hash != hash || slot.site != start) {
            slot.hash = hash;
            slot.site = start.toByteArray();
            slot.platform = sharedPlatformOf(start, url);
        }
        return slot.platform;
    }

private:
    // Asked of every row: a hash table of Qt's took a twentieth of a load, most of it hashing the
    // site with a hash made to withstand chosen keys, and growing. A site's slot is found from a
    // hash of its bytes; a site that another took the slot of goes to the shared table again.
    static constexpr size_t kSlots = 4096;
    struct Slot
    {
        size_t hash = 0;
        QByteArray site;
        QByteArray platform;
    };
    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
    QByteArray other_;
};

// Version-4 ids as QUuid::createUuid makes them, from a generator of this reader's own, seeded
// once from the system's: an id only tells an entry apart from the others in memory, and the
// system's generator (a processor instruction for every four bytes) took more of a load than
// splitting its rows' fields. Two readers' streams of a million ids each overlap by a chance of
// less than one in 2^40.
class RandomIds
{
public:
    QUuid next()
    {
        std::array<char, 16> bytes;
        const quint64 high = draw();
        const quint64 low = draw();
        std::memcpy(bytes.data(), &high, sizeof high);
        std::memcpy(bytes.data() + sizeof high, &low, sizeof low);
        bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4: random
        bytes[8] = char((bytes[8] & 0x3F) | 0x80); // the variant of RFC 4122
        return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size()));
    }

private:
    // SplitMix64: every state of 64 bits is met once, each mixed into its output.
    quint64 draw()
    {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    quint64 state_ = QRandomGenerator::system()->generate64();
};

using CSVLogger::Column;
using Field = EntryStore::Field;

enum class Guard : quint8 { Kept, Value, Filename };

// How a column of the log becomes its entry's text. Both readers go by this one table: the load,
// which keeps a row's bytes, and entryFromRow, which maps a row's texts.
struct ColumnRule
{
    Column column;
    Field field;
    QString HistoryEntry::*member;
    bool trimmed;
    Guard guard; // dropped after the trim
};
constexpr std::array<ColumnRule, CSVLogger::columnCount> kColumnRules{{
    {Column::DownloadDate, Field::Date, &HistoryEntry::date, false, Guard::Kept},
    {Column::Username, Field::Username, &HistoryEntry::username, false, Guard::Kept},
    {Column::DisplayName, Field::DisplayName, &HistoryEntry::displayName, false, Guard::Value},
    {Column::Title, Field::Title, &HistoryEntry::title, false, Guard::Value},
    {Column::Url, Field::Url, &HistoryEntry::url, false, Guard::Kept},
    {Column::UploadDate, Field::UploadDate, &HistoryEntry::uploadDate, false, Guard::Kept},
    {Column::VideoId, Field::VideoId, &HistoryEntry::videoId, false, Guard::Kept},
    {Column::Filename, Field::Filename, &HistoryEntry::filename, false, Guard::Filename},
    {Column::ProjectTag, Field::ProjectTag, &HistoryEntry::projectTag, true, Guard::Value},
    {Column::Sha256, Field::Sha256, &HistoryEntry::sha256, true, Guard::Kept},
}};

QString trimmedText(QString text)
{
    return std::move(text).trimmed();
}

// The same white space as QString::trimmed, beyond ASCII too.
QByteArrayView trimmedText(QByteArrayView utf8)
{
    return CSVLogger::trimmedUtf8(utf8);
}

QString unguarded(QString text, Guard guard)
{
    switch (guard) {
    case Guard::Kept:
        break;
    case Guard::Value:
        return CSVLogger::unguard(std::move(text));
    case Guard::Filename:
        return CSVLogger::unguardFilename(std::move(text));
    }
    return text;
}

QByteArrayView unguarded(QByteArrayView utf8, Guard guard)
{
    switch (guard) {
    case Guard::Kept:
        break;
    case Guard::Value:
        return CSVLogger::unguardUtf8(utf8);
    case Guard::Filename:
        return CSVLogger::unguardFilenameUtf8(utf8);
    }
    return utf8;
}

// The entry's text of a column's stored value: a QString or the view of its UTF-8.
template <typename Text>
Text entryText(Text stored, const ColumnRule &rule)
{
    if (rule.trimmed)
        stored = trimmedText(std::move(stored));
    return unguarded(std::move(stored), rule.guard);
}

// entryText by the rule at `Rule` of kColumnRules: the rule known when compiled, its tests fold.
template <typename Text, size_t Rule>
Text entryText(Text stored, std::integral_constant<size_t, Rule>)
{
    return entryText(std::move(stored), kColumnRules[Rule]);
}

// For the tables of a whole read that grow to megabytes: their room advised as it is allocated,
// before any of it is written.
template <typename T>
struct LargePageAllocator
{
    using value_type = T;
    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U> &) noexcept // NOLINT(google-explicit-constructor)
    {
    }
    T *allocate(size_t count)
    {
        void *memory = ::operator new(count * sizeof(T));
        ResidentMemory::adviseLargePages(memory, qsizetype(count * sizeof(T)));
        return static_cast<T *>(memory);
    }
    void deallocate(T *memory, size_t) noexcept { ::operator delete(memory); }
    template <typename U>
    bool operator==(const LargePageAllocator<U> &) const noexcept
    {
        return true;
    }
};

// The hashes a reader gathers beside the entries, a few for each row: the logged files' keys, the
// file names'.
using Keys = std::vector<size_t, LargePageAllocator<size_t>>;

// The row that holds each file name of a load's entries, by the name's hash: the names themselves
// are in the entries already. Open addressing in one array, so that a million rows cost a few
// bytes each and no allocation of their own.
class NameHolders
{
public:
    explicit NameHolders(qsizetype expected) { grow(expected); }

    // The slot of the row at the same name as `name` (its hash `hash`) for which `sameName` holds,
    // or the empty slot where such a row goes.
    template <typename SameName>
    qsizetype find(size_t hash, SameName &&sameName) const
    {
        const quint32 tag = tagOf(hash);
        for (size_t at = tag & mask_;; at = (at + 1) & mask_) {
            const Slot &slot = slots_[at];
            if (slot.held == kEmpty || (slot.tag == tag && sameName(qsizetype(slot.held - 1))))
                return qsizetype(at);
        }
    }
    // Asks the processor for the first slot find will look at for `hash`, ahead of that find.
    void prefetch(size_t hash) const { __builtin_prefetch(&slots_[tagOf(hash) & mask_]); }
    bool holds(qsizetype slot) const { return slots_[size_t(slot)].held != kEmpty; }
    qsizetype row(qsizetype slot) const { return qsizetype(slots_[size_t(slot)].held - 1); }
    void setRow(qsizetype slot, qsizetype row) { slots_[size_t(slot)].held = quint32(row + 1); }
    // Fills the empty `slot` that find gave for `hash`.
    void insert(qsizetype slot, size_t hash, qsizetype row)
    {
        slots_[size_t(slot)] = {tagOf(hash), quint32(row + 1)};
        if (++count_ * 2 > qsizetype(size_))
            grow(count_);
    }
    void clear() { *this = NameHolders(0); }

private:
    // `held` is the row plus one: an empty slot is all zero bits, so a fresh table is memory that
    // the system hands out zeroed, and nothing writes it through first (at a million rows that
    // pass took a twentieth of the load's processor time).
    struct Slot
    {
        quint32 tag;
        quint32 held;
    };
    static constexpr quint32 kEmpty = 0;
    static quint32 tagOf(size_t hash) { return quint32(hash >> 32 ^ hash); }
    // A table of this size or more is a region of its own, in large pages: freed back to the heap
    // it was given back to the system page by page, which took as long as a short log's fold.
    static constexpr qsizetype kRegionFrom = 128 * 1024;
    struct Free
    {
        qsizetype mapped; // the region's size, or 0 for the heap (a value-initialised Free)
        void operator()(Slot *slots) const
        {
            if (mapped > 0)
                ResidentMemory::unmapRegion(slots, mapped);
            else
                std::free(slots);
        }
    };

    // Room for twice `rows`, the slots filled kept. A slot keeps its hash's tag only, so a slot is
    // placed, and looked for, from its tag.
    void grow(qsizetype rows)
    {
        size_t size = 16;
        while (size < size_t(rows) * 2 + 1)
            size *= 2;
        const qsizetype bytes = qsizetype(size * sizeof(Slot));
        std::unique_ptr<Slot[], Free> table;
        if (bytes >= kRegionFrom) {
            const qsizetype mapped = (bytes + ResidentMemory::kLargePageBytes - 1) / ResidentMemory::kLargePageBytes
                * ResidentMemory::kLargePageBytes;
            table = std::unique_ptr<Slot[], Free>(static_cast<Slot *>(ResidentMemory::mapRegion(mapped, true)),
                                                  Free{mapped});
            // Kept at most half full with names hashed all over it, the table has every page
            // written soon: backed in one call.
            if (table)
                ResidentMemory::populate(table.get(), bytes);
        } else {
            table = std::unique_ptr<Slot[], Free>(static_cast<Slot *>(std::calloc(size, sizeof(Slot))), Free{0});
        }
        if (!table)
            throw std::bad_alloc();
        std::unique_ptr<Slot[], Free> old = std::exchange(slots_, std::move(table));
        const size_t oldSize = std::exchange(size_, size);
        mask_ = size - 1;
        for (size_t i = 0; i < oldSize; ++i) {
            const Slot &slot = old[i];
            if (slot.held == kEmpty)
                continue;
            size_t at = slot.tag & mask_;
            while (slots_[at].held != kEmpty)
                at = (at + 1) & mask_;
            slots_[at] = slot;
        }
    }

    std::unique_ptr<Slot[], Free> slots_;
    size_t size_ = 0;
    size_t mask_ = 0;
    qsizetype count_ = 0;
};

// The entries of one load, in file order, with rows of the same file folded as they arrive.
// Adoption and re-downloads can log a second row for a file that is already logged. The row
// keyed by a UUID (an adopted file) is the better record, so it wins over a platform id; two
// UUID rows are distinct adoptions and both stay.
class FoldedEntries
{
public:
    explicit FoldedEntries(qsizetype expected) : holders_(expected)
    {
        entries_.reserveRows(expected);
        dropped_.reserve(size_t(expected));
    }

    // Takes the rows of a part read, in file order, as they are: the fold only marks which rows
    // go, and they go at the end, within their blocks. `nameHashes` holds the hash of each row's
    // file name (LoggedNames::hashOf), taken by the part's reader on its own thread.
    void add(EntryStore &&part, const std::vector<size_t> &nameHashes)
    {
        Q_ASSERT(qsizetype(nameHashes.size()) == part.size());
        const qsizetype from = entries_.size();
        entries_.prependTaking(std::move(part));
        dropped_.resize(size_t(entries_.size()), false);
        // A name's slot lies anywhere in a table of megabytes: each find waited for memory, which
        // was most of the fold's time, until the slots of the names a few rows on were asked for.
        constexpr qsizetype kAhead = 8;
        for (qsizetype i = from; i < entries_.size(); ++i) {
            if (i + kAhead < entries_.size())
                holders_.prefetch(nameHashes[size_t(i + kAhead - from)]);
            const QByteArrayView filename = entries_.physicalUtf8(i, Field::Filename);
            if (filename.isEmpty())
                continue;
            const size_t hash = nameHashes[size_t(i - from)];
            const qsizetype slot = holders_.find(
                hash, [&](qsizetype row) { return entries_.physicalUtf8(row, Field::Filename) == filename; });
            if (!holders_.holds(slot)) {
                holders_.insert(slot, hash, i);
            } else if (!isUuidText(entries_.physicalUtf8(i, Field::VideoId))) {
                dropped_[size_t(i)] = true; // never shown and never a holder
            } else if (!isUuidText(entries_.physicalUtf8(holders_.row(slot), Field::VideoId))) {
                dropped_[size_t(holders_.row(slot))] = true;
                holders_.setRow(slot, i);
            }
        }
    }

    // Folded and newest first.
    EntryStore takeNewestFirst()
    {
        holders_.clear();
        entries_.removePhysical(dropped_);
        entries_.squeeze();
        return std::move(entries_);
    }

private:
    EntryStore entries_;
    std::vector<bool> dropped_;
    NameHolders holders_;
};

// An upper bound of the entries in a log of `lines` lines and `bytes` bytes: an entry is a line of
// at least eight fields, so seven commas and its line feed.
qsizetype entryBound(qsizetype lines, qint64 bytes)
{
    return std::min<qsizetype>(lines, qsizetype(bytes / 8) + 1);
}

} // namespace

EntryStore loadEntries(const QString &path, const std::optional<QList<HistoryEntry>> &demoEntries)
{
    if (demoEntries)
        return EntryStore(*demoEntries);
    return loadEntriesFrom(path);
}

namespace {

// Whether the file ends with its last row's line feed (or holds nothing): a last row without one
// was cut short, and the duplicate test must not take it for logged.
bool endsWithLineFeed(const QString &path, qint64 size)
{
    if (size == 0)
        return true;
    QFile file(path);
    char last = 0;
    return file.open(QIODevice::ReadOnly) && file.seek(size - 1) && file.getChar(&last) && last == '\n';
}

} // namespace

namespace {

// A log this large or larger is read in parts on several threads at once.
constexpr qint64 kPartBytes = 512 * 1024;
constexpr int kMaxThreads = 4;
// How many parts each reader may run ahead of the fold. A part read ahead costs no memory of its
// own: the fold takes its blocks into the entries as they are. With one part each, a reader held
// up (a fault queued behind another thread's change of the address space) held the fold, and the
// others, their next slot not free, waited for it too.
constexpr int kPartsAhead = 3;

// About as many entries as a log of `size` bytes holds whose first `firstBytes` hold
// `firstEntries`: the rows of one log are much alike in length. Where the later rows are shorter,
// the fold's table of names grows once.
qsizetype expectedEntries(qsizetype firstEntries, qint64 firstBytes, qint64 size)
{
    const double perByte = double(firstEntries) / double(std::max<qint64>(firstBytes, 1));
    return entryBound(qsizetype(perByte * double(size)) + 1, size);
}

// What one part of the log gives: the entries of its rows in file order.
struct LoadedPart
{
    EntryStore entries; // in file order: counted from the oldest
    std::vector<size_t> nameHashes; // of each entry's file name
    bool sawLine = false; // a line that is not blank
    bool read = false;
};

// Reads parts of one log into entries, one part after another, on one thread: keeps the
// splitter's buffers, the platforms and the ids from part to part. A row's bytes go into the
// entries as the log holds them: decoding them into texts only to encode them again took most of a
// load's time and memory. The logged files' keys and the labels gather over all its parts, and
// are handed over once the read is whole: a set of each per part, united one by one into the
// result, kept the fold's thread busy longer than the reading.
class PartReader
{
public:
    // `bytes`: about how many of the log's bytes it will read, over all its parts.
    PartReader(qint64 bytes, bool wantLogged, bool wantLabels, bool wantNames)
        : wantLogged_(wantLogged), wantLabels_(wantLabels), wantNames_(wantNames),
          slabs_(qsizetype(bytes))
    {
        // Room for the hashes of about as many rows as the bytes hold, made once: grown by
        // doubling, each step took fresh memory and copied what it held, a sixth of the read's
        // faults. Room never written is never backed.
        const size_t rows = size_t(std::max<qint64>(bytes, 0) / kRowBytesAtLeast) + 1;
        if (wantLogged_)
            keys_.reserve(rows);
        if (wantNames_)
            names_.reserve(rows * 2);
    }

    // The lines that start in [begin, end) of `file` (end < 0: to its end). With `headerPossible`,
    // no line before the part is anything but blank, so its first line that is not may be the
    // header.
    void read(const QFile &file, qint64 begin, qint64 end, bool headerPossible, LoadedPart &part)
    {
        columns_ = LogColumns::ofFile(file);
        // A stray invalid byte becomes a replacement character instead of hiding the whole history.
        part.read = CSVLogger::detail::forEachLineIn(
            file, begin, end, CSVLogger::detail::BadUtf8::Replace, buffer_, [&](QByteArrayView line, qsizetype) {
                if (line.isEmpty())
                    return;
                // The header is the file's first line that is not blank, when it is one (and it
                // may lie past a first part that is blank throughout).
                const bool isHeader = headerPossible && !part.sawLine && CSVLogger::isHeaderLine(line);
                part.sawLine = true;
                if (!isHeader)
                    add(line, part);
            });
        // The part's blocks become the result's as they are: the room they kept goes here, on
        // this thread.
        part.entries.squeeze();
    }

    // The keys of the logged files of every row read so far.
    Keys takeKeys() { return std::exchange(keys_, {}); }
    // The hashes of the file names of every row read so far (LoggedNames::hashOf, otherHashOf).
    Keys takeNames() { return std::exchange(names_, {}); }
    // The labels of every row read so far, into `labels`.
    void takeLabels(QSet<QString> &labels)
    {
        for (const QByteArray &label : labelBytes_)
            labels.insert(CSVLogger::detail::decodeField(label));
        labels_.clear();
        labelBytes_.clear();
    }

private:
    void add(QByteArrayView line, LoadedPart &part)
    {
        std::array<QByteArrayView, CSVLogger::columnCount> columns{};
        qsizetype count = 0;
        const CSVLogger::LogFieldSplitter::Fields &pieces = splitter_.split(line);
        if (columns_.repairsSplitRow(pieces.size())) {
            // Rows an earlier version wrote with a comma in an unquoted column are put back into
            // their ten columns. They are rare: their repair works on texts.
            const QStringList fields = CSVLogger::detail::rowFromPieces(pieces, columns_);
            count = fields.size();
            for (qsizetype i = 0; i < std::min<qsizetype>(count, CSVLogger::columnCount); ++i) {
                repaired_[size_t(i)] = fields.at(i).toUtf8();
                columns[size_t(i)] = repaired_[size_t(i)];
            }
        } else {
            // A later version's columns after the ten are not the history's.
            count = pieces.size();
            for (qsizetype i = 0; i < std::min<qsizetype>(count, CSVLogger::columnCount); ++i)
                columns[size_t(i)] = pieces.at(i).bytes;
        }
        if (count < 8)
            return;
        const auto column = [&columns](Column c) { return columns[size_t(CSVLogger::columnIndex(c))]; };
        if (wantLogged_) {
            // Keyed by their bytes: a line is valid UTF-8 by now, so they stand for their texts.
            if (const QByteArrayView id = CSVLogger::trimmedUtf8(column(Column::VideoId)); !id.isEmpty())
                keys_.push_back(LoggedFiles::keyOf(id, CSVLogger::trimmedUtf8(column(Column::Filename))));
        }
        std::array<QByteArrayView, EntryStore::fieldCount> texts;
        // Each rule applied as the compiler knows it: a loop over the table asked at every column
        // of every row whether to trim and which guard to drop.
        [&]<size_t... Rule>(std::index_sequence<Rule...>) {
            ((texts[size_t(kColumnRules[Rule].field)] = entryText(column(kColumnRules[Rule].column),
                                                                  std::integral_constant<size_t, Rule>{})),
             ...);
        }(std::make_index_sequence<kColumnRules.size()>{});
        if (wantLabels_) {
            // The label as the row shows it. Labels repeat: each is decoded once per reader.
            const QByteArrayView label = texts[size_t(Field::ProjectTag)];
            if (!label.isEmpty() && !labels_.contains(WordHash::Key{label})) {
                labelBytes_.push_back(label.toByteArray());
                labels_.insert(WordHash::Key{labelBytes_.back()});
            }
        }
        texts[size_t(Field::Platform)] = platforms_.platformOf(column(Column::Url));
        part.entries.appendUtf8(ids_.next(), texts, &slabs_);
        // The fold's hash of the name is the one the library keeps its logged names by: hashed
        // once, here, on the reader's thread, while the row is at hand. The rows the fold drops
        // give names that the rows it keeps give too.
        const QByteArrayView filename = texts[size_t(Field::Filename)];
        const size_t nameHash = size_t(LoggedNames::hashOf(filename));
        part.nameHashes.push_back(nameHash);
        if (wantNames_ && !filename.isEmpty()) {
            names_.push_back(nameHash);
            if (const std::optional<quint64> other = LoggedNames::otherHashOf(filename))
                names_.push_back(size_t(*other));
        }
    }

    // A row of the log is longer than this nearly always: room for one hash per so many bytes.
    static constexpr qint64 kRowBytesAtLeast = 128;
    bool wantLogged_;
    bool wantLabels_;
    bool wantNames_;
    CSVLogger::LogFieldSplitter splitter_;
    LogColumns columns_;
    PlatformCache platforms_;
    RandomIds ids_;
    std::array<QByteArray, CSVLogger::columnCount> repaired_;
    Keys keys_;
    Keys names_;
    // Each label met once, by a hash of its bytes: Qt's own hash of every row's label took a
    // twentieth of a read. The keys view the bytes kept beside, which stay where they are as the
    // list grows.
    QSet<WordHash::Key> labels_;
    std::vector<QByteArray> labelBytes_;
    QByteArray buffer_;
    // The parts' texts, one part's after another's in the same slabs: a fresh allocation for each
    // block touched every small page of it for the first time, which took half of a load.
    TextSlabs slabs_;
};

// Folds the parts' results in file order as they come.
class Assembly
{
public:
    explicit Assembly(qsizetype expected) : entries_(expected) {}

    // Leaves `part`'s entries empty.
    void add(LoadedPart &part)
    {
        entries_.add(std::move(part.entries), part.nameHashes);
        part.entries.clear();
        part.nameHashes.clear();
    }

    EntryStore take() { return entries_.takeNewestFirst(); }

private:
    FoldedEntries entries_;
};

// The readers' hashes in one table, in room made once: grown by doubling, they stood twice at the
// read's peak. Each reader's are let go of as they are joined.
template <typename Hash>
std::vector<Hash> joined(std::vector<Keys> &parts)
{
    size_t count = 0;
    for (const Keys &some : parts)
        count += some.size();
    std::vector<Hash> all;
    all.reserve(count);
    ResidentMemory::adviseLargePages(all.data(), qsizetype(count * sizeof(Hash)));
    for (Keys &some : parts) {
        all.insert(all.end(), some.cbegin(), some.cend());
        some = {};
    }
    return all;
}

// The hashes that readers gathered beside the entries, taken from them: one table of each kind
// per reader.
struct GatheredHashes
{
    std::vector<Keys> keys;  // of the logged files
    std::vector<Keys> names; // of the file names
};

// Takes the hashes from `readers` (pointers to them, or optional ones) that `wantKeys` and
// `wantNames` ask for.
template <typename Readers>
GatheredHashes takeHashes(Readers &&readers, bool wantKeys, bool wantNames)
{
    GatheredHashes hashes;
    for (auto &reader : readers) {
        if (!reader)
            continue;
        if (wantKeys)
            hashes.keys.push_back(reader->takeKeys());
        if (wantNames)
            hashes.names.push_back(reader->takeNames());
    }
    return hashes;
}

template <typename Readers>
void takeLabels(Readers &&readers, QSet<QString> &labels)
{
    for (auto &reader : readers) {
        if (reader)
            reader->takeLabels(labels);
    }
}

void makeLogged(std::vector<Keys> &keys, LoggedFiles &logged)
{
    logged.addKeys(joined<size_t>(keys));
}

void makeNames(std::vector<Keys> &hashes, LoggedNames &names)
{
    names = LoggedNames::ofHashes(joined<quint64>(hashes));
}

// Hands what `readers` gathered beside the entries to `logged`, `labels` and `names` (any may be
// null), on this thread.
template <typename Readers>
void takeGathered(Readers &&readers, LoggedFiles *logged, QSet<QString> *labels, LoggedNames *names)
{
    GatheredHashes hashes = takeHashes(readers, logged != nullptr, names != nullptr);
    if (labels)
        takeLabels(readers, *labels);
    if (logged)
        makeLogged(hashes.keys, *logged);
    if (names)
        makeNames(hashes.names, *names);
}

// The log from `from` on (a row's start) part after part on this thread, each folded before the
// next is read, so that only one part's entries ever stand beside the result. A read from a later
// row than the first never meets the header: it lies before.
EntryStore loadInOrder(const QFile &file, qint64 size, qsizetype expected, LoggedFiles *logged,
                                QSet<QString> *labels, LoggedNames *names, qint64 from = 0)
{
    PartReader reader(size - from, logged != nullptr, labels != nullptr, names != nullptr);
    Assembly assembly(expected);
    bool sawLine = from > 0;
    std::vector<size_t> nameHashes; // one buffer from part to part
    for (qint64 begin = from;; begin += kPartBytes) {
        const bool last = begin + kPartBytes >= size;
        LoadedPart part;
        part.nameHashes = std::move(nameHashes);
        reader.read(file, begin, last ? -1 : begin + kPartBytes, !sawLine, part);
        sawLine = sawLine || part.sawLine;
        assembly.add(part);
        nameHashes = std::move(part.nameHashes);
        // A read error ends the text where it stopped, as reading the file in one piece did.
        if (last || !part.read)
            break;
    }
    takeGathered(std::array{&reader}, logged, labels, names);
    return assembly.take();
}

// The log in parts of kPartBytes, read by `threads` threads while this one folds them in order.
// The readers stay at most a few parts ahead of the fold, so that little more than the result is
// ever held. Nothing when a part could not be read, or when the first part held no line that is
// not blank (the header could then lie in any part): the caller then reads the log in order.
std::optional<EntryStore> loadParts(const QFile &file, qint64 size, int threads,
                                    LoggedFiles *logged, QSet<QString> *labels, LoggedNames *names)
{
    // One result for each slot: a part's buffer of hashes goes on to the part read in its place,
    // since freed between the blocks that the readers keep its memory would stay resident.
    std::vector<LoadedPart> parts(static_cast<size_t>(LogParts::slotCount(threads, kPartsAhead)));
    std::vector<std::optional<PartReader>> readers(static_cast<size_t>(threads));
    // Made by the fold when the first part comes, sized by what that part holds: a pass over the
    // whole log and the fold's tables, made before the readers started, held them all back, and
    // the same pass made by the fold left the readers waiting with their parts unfolded.
    std::optional<Assembly> assembly;
    const bool whole = LogParts::forEachPart(
        0, size, kPartBytes, threads,
        [&](int worker, const LogParts::Part &at) {
            std::optional<PartReader> &reader = readers[size_t(worker)];
            if (!reader)
                reader.emplace(size / threads, logged != nullptr, labels != nullptr, names != nullptr);
            // A part after the first is never given the header: the first part must hold a line
            // that is not blank, or the log is read in order instead.
            LoadedPart &part = parts[size_t(at.slot)];
            reader->read(file, at.begin, at.end, at.index == 0, part);
            return part.read;
        },
        [&](const LogParts::Part &at) {
            LoadedPart &part = parts[size_t(at.slot)];
            if (at.index == 0 && !part.sawLine)
                return false;
            if (!assembly)
                assembly.emplace(expectedEntries(part.entries.size(), at.end < 0 ? size : at.end, size));
            assembly->add(part);
            std::vector<size_t> hashes = std::move(part.nameHashes);
            part = LoadedPart();
            part.nameHashes = std::move(hashes);
            return true;
        },
        kPartsAhead);
    if (!whole)
        return std::nullopt;
    // The logged files' table and the names' are made while the fold ends (the rows it drops
    // leave their blocks), each on a thread of its own, and the labels on this one after the fold:
    // one after the other on one thread they were a sixth of a library's read, all after its last
    // part. A read that gathers nothing beside the entries starts no task: in a new process it
    // started a worker.
    GatheredHashes hashes = takeHashes(readers, logged != nullptr, names != nullptr);
    QFuture<void> loggedMade;
    QFuture<void> namesMade;
    // Nothing the tasks use goes before they end, also when the fold or a task throws. A task's
    // failure is handed on by the waits below; here, with one already on its way, no other is.
    const auto waitForTables = qScopeGuard([&] {
        for (QFuture<void> *made : {&loggedMade, &namesMade}) {
            try {
                made->waitForFinished();
            } catch (...) {
            }
        }
    });
    if (logged)
        loggedMade = WorkPool::run([&hashes, logged] { makeLogged(hashes.keys, *logged); });
    if (names)
        namesMade = WorkPool::run([&hashes, names] { makeNames(hashes.names, *names); });
    EntryStore entries = assembly->take();
    if (labels)
        takeLabels(readers, *labels);
    loggedMade.waitForFinished();
    namesMade.waitForFinished();
    return entries;
}

} // namespace

EntryStore loadEntriesFrom(const QString &path, LoggedFiles *logged, QSet<QString> *labels, LoggedNames *names)
{
    if (const auto observer = g_readObserver.load())
        observer();
    const auto stampBefore = logged ? LoggedFiles::stampOf(path) : std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // Every part reads through this one open file, so a rewrite that replaces the log during the
    // load never mixes two files' rows.
    const qint64 size = file.size();
    // Each thread adds its own copies of the repeated texts and its own unfilled slab: past four
    // the memory grew more than the time shrank.
    const int threads = int(std::min<qint64>(std::min(QThread::idealThreadCount(), kMaxThreads), size / kPartBytes));
    std::optional<EntryStore> entries;
    if (threads > 1)
        entries = loadParts(file, size, threads, logged, labels, names);
    if (!entries)
        entries = loadInOrder(file, size, entryBound(CSVLogger::detail::countLines(path), size), logged, labels, names);
    if (logged && stampBefore && stampBefore == LoggedFiles::stampOf(path) && endsWithLineFeed(path, stampBefore->size))
        logged->stamp = stampBefore;
    return std::move(*entries);
}

EntryStore loadEntriesAfter(const QFile &file, qint64 from, LoggedFiles *logged, QSet<QString> *labels,
                            LoggedNames *names)
{
    if (const auto observer = g_readObserver.load())
        observer();
    const qint64 size = file.size();
    if (from >= size)
        return {};
    // Appends are a few rows: room for more grows as they come.
    return loadInOrder(file, size, entryBound(4096, size - from), logged, labels, names, from);
}

namespace {

// The first row start at or after byte `at` (> 0) of the open log: rows start after a line feed.
qint64 rowStartFrom(const QFile &file, qint64 at, qint64 size)
{
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (qint64 from = at - 1; from < size;) {
        const ssize_t got = ::pread(file.handle(), block.data(), size_t(block.size()), from);
        if (got <= 0)
            return size;
        if (const void *feed = std::memchr(block.constData(), '\n', size_t(got)))
            return from + (static_cast<const char *>(feed) - block.constData()) + 1;
        from += got;
    }
    return size;
}

// The longest run of a file name's UTF-8 that any row giving that name holds as it is among its
// bytes: CSV doubles quotes, a split row is joined again at its commas, and a replacement
// character stands for bytes that were not UTF-8. Empty when the name holds such a character.
QByteArrayView plainRunOf(QByteArrayView name)
{
    if (name.contains(QByteArrayView("\xEF\xBF\xBD")))
        return {};
    QByteArrayView longest;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name.at(i) == '"' || name.at(i) == ',') {
            if (i - start > longest.size())
                longest = name.sliced(start, i - start);
            start = i + 1;
        }
    }
    return longest;
}

// The shortest run of a name looked for among the older rows' bytes: eight positions of each are
// put into the filter below, so that only every eighth position of the log is looked at.
constexpr qsizetype kShortestRun = 16;

// Which of `needles` (each at least kShortestRun bytes) occur anywhere in bytes [0, end) of the
// open log. Many names are looked for in one pass over every eighth position: an occurrence holds
// exactly one such position within any eight of its offsets in a row, so the eight bytes at each
// of eight offsets of a name go through a bit filter, and only a position that passes is compared
// whole. The offsets are taken at the name's end, and a name long enough is keyed by the sixteen
// bytes there: names often begin alike (their creator's, a shared prefix) while their ends hold
// their ids and dates, and a key that many names and many older rows share had every such row
// compared with every such name.
std::vector<bool> occurringIn(const QFile &file, qint64 end, const std::vector<QByteArrayView> &needles)
{
    constexpr qint64 stride = 8;
    constexpr int filterBits = 22;
    constexpr quint64 spread = 0x9E3779B97F4A7C15ULL;
    const auto key = [](const char *at) {
        quint64 k;
        std::memcpy(&k, at, sizeof k);
        return k;
    };
    const auto bitOf = [](quint64 k) { return (k * spread) >> (64 - filterBits); };
    const auto pairOf = [](quint64 k, quint64 next) { return k ^ (next * 0xC2B2AE3D27D4EB4FULL); };
    struct Key
    {
        quint64 bytes;
        quint64 next; // the eight bytes after them, for a name keyed by sixteen
        quint32 needle;
        quint32 offset;
        bool operator<(const Key &other) const
        {
            return bytes != other.bytes ? bytes < other.bytes : next < other.next;
        }
    };
    // The names keyed by sixteen bytes, and the shorter ones keyed by eight, each with a filter.
    struct Keys
    {
        std::vector<Key> keys;
        std::vector<quint64> filter;
        bool passes(quint64 bit) const { return filter[bit >> 6] & (quint64(1) << (bit & 63)); }
    };
    // A filter of half a megabyte each; the short names' only when there are any. Each of the
    // log's positions looks one up at a place of its own: at a megabyte each the look-ups missed
    // the processor's nearer caches, which cost more than the few more positions that half a
    // megabyte lets through to be compared.
    Keys wide{{}, std::vector<quint64>(size_t(1) << (filterBits - 6), 0)};
    Keys narrow;
    qsizetype longest = 0;
    for (size_t n = 0; n < needles.size(); ++n) {
        const QByteArrayView needle = needles[n];
        const bool isWide = needle.size() >= 2 * 8 + stride - 1;
        Keys &into = isWide ? wide : narrow;
        if (into.filter.empty())
            into.filter.assign(size_t(1) << (filterBits - 6), 0);
        const qint64 base = needle.size() - (isWide ? 2 * 8 : 8) - (stride - 1);
        for (qint64 offset = base; offset < base + stride; ++offset) {
            const quint64 k = key(needle.data() + offset);
            const quint64 next = isWide ? key(needle.data() + offset + 8) : 0;
            into.keys.push_back({k, next, quint32(n), quint32(offset)});
            const quint64 bit = bitOf(isWide ? pairOf(k, next) : k);
            into.filter[bit >> 6] |= quint64(1) << (bit & 63);
        }
        longest = std::max(longest, needle.size());
    }
    std::sort(wide.keys.begin(), wide.keys.end());
    std::sort(narrow.keys.begin(), narrow.keys.end());
    std::vector<std::atomic<bool>> found(needles.size());
    // A multiple of the stride; small enough that a block read is still in the processor's
    // nearer caches, beside the filter, when it is scanned.
    constexpr qint64 blockBytes = 256 * 1024;
    const qint64 blocks = (end + blockBytes - 1) / blockBytes;
    std::atomic<qint64> nextBlock = 0;
    const auto work = [&] {
        // Each block reads a name's length before it (in whole strides, so that the positions
        // checked stay every eighth of the file) and after it: an occurrence may start before its
        // checked position, and end past the block.
        const qint64 margin = (longest + stride - 1) / stride * stride;
        QByteArray buffer(margin + blockBytes + longest, Qt::Uninitialized);
        for (qint64 b = nextBlock++; b < blocks; b = nextBlock++) {
            const qint64 before = b == 0 ? 0 : margin;
            const qint64 from = b * blockBytes - before;
            const qint64 want = std::min<qint64>(end - from, before + blockBytes + longest);
            qint64 got = 0;
            while (got < want) {
                const ssize_t n = ::pread(file.handle(), buffer.data() + got, size_t(want - got), from + got);
                if (n <= 0)
                    break;
                got += n;
            }
            if (got < want) {
                // Unread bytes might hold any name: none is taken for certain.
                for (auto &f : found)
                    f = true;
                return;
            }
            const char *data = buffer.constData();
            const qint64 last = std::min<qint64>(before + blockBytes, got - 8);
            // The names whose key at position `i` is `k` (and `next` after it), compared whole.
            const auto compare = [&](const std::vector<Key> &keys, qint64 i, quint64 k, quint64 next) {
                for (auto it = std::lower_bound(keys.begin(), keys.end(), Key{k, next, 0, 0});
                     it != keys.end() && it->bytes == k && it->next == next; ++it) {
                    const QByteArrayView needle = needles[it->needle];
                    const qint64 at = i - it->offset;
                    if (at >= 0 && at + needle.size() <= got
                        && std::memcmp(data + at, needle.data(), size_t(needle.size())) == 0)
                        found[it->needle] = true;
                }
            };
            for (qint64 i = before; i <= last; i += stride) {
                const quint64 k = key(data + i);
                if (!narrow.keys.empty() && narrow.passes(bitOf(k)))
                    compare(narrow.keys, i, k, 0);
                if (i + 16 <= got) {
                    const quint64 next = key(data + i + 8);
                    if (wide.passes(bitOf(pairOf(k, next))))
                        compare(wide.keys, i, k, next);
                }
            }
        }
    };
    const int threads = int(std::clamp<qint64>(std::min<qint64>(QThread::idealThreadCount(), kMaxThreads), 1, blocks));
    OwnThreads::runOnEach(threads, work);
    std::vector<bool> answer(needles.size());
    for (size_t n = 0; n < needles.size(); ++n)
        answer[n] = found[n];
    return answer;
}

} // namespace

qint64 newestFirstBytes(qint64 size)
{
    return size >= g_newestFirstFrom.load() ? g_newestBytes.load() : 0;
}

void setNewestFirstForTesting(qint64 from, qint64 bytes)
{
    g_newestFirstFrom = from > 0 ? from : kNewestFirstFrom;
    g_newestBytes = bytes > 0 ? bytes : kNewestBytes;
}

EntryStore loadNewestEntriesFrom(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const qint64 size = file.size();
    if (size <= bytes)
        return loadInOrder(file, size, entryBound(CSVLogger::detail::countLines(path), size), nullptr, nullptr, nullptr);
    const qint64 from = rowStartFrom(file, size - bytes, size);
    PartReader reader(size - from, false, false, false);
    LoadedPart part;
    reader.read(file, from, -1, false, part);
    if (!part.read)
        return {};
    FoldedEntries folded(part.entries.size());
    folded.add(std::move(part.entries), part.nameHashes);
    part.entries.clear();
    EntryStore newest = folded.takeNewestFirst();

    // The fold keeps every row whose video id is a UUID, and a row with another video id only when
    // no older row gives its file name. Within these rows that was decided; an older row is looked
    // for by its name's bytes in the rest of the log, and a row whose name occurs there (perhaps
    // in another column, perhaps as the file name) waits for the whole read.
    std::vector<bool> uncertain(size_t(newest.size()), false);
    std::vector<QByteArrayView> needles;
    std::vector<qsizetype> needleRows;
    for (qsizetype p = 0; p < newest.size(); ++p) {
        const QByteArrayView name = newest.physicalUtf8(p, Field::Filename);
        if (name.isEmpty() || isUuidText(newest.physicalUtf8(p, Field::VideoId)))
            continue;
        // Short runs occur by chance too often to say anything.
        const QByteArrayView run = plainRunOf(name);
        if (run.size() < kShortestRun) {
            uncertain[size_t(p)] = true;
            continue;
        }
        needles.push_back(run.first(std::min<qsizetype>(run.size(), 256)));
        needleRows.push_back(p);
    }
    if (!needles.empty()) {
        const std::vector<bool> occurring = occurringIn(file, from, needles);
        for (size_t n = 0; n < needles.size(); ++n) {
            if (occurring[n])
                uncertain[size_t(needleRows[n])] = true;
        }
    }
    needles.clear();
    newest.removePhysical(uncertain);
    return newest;
}

bool sameLogRow(const EntryStore &a, qsizetype i, const EntryStore &b, qsizetype j)
{
    for (const Field field : {Field::Date, Field::Url, Field::Filename, Field::VideoId, Field::Title}) {
        if (a.utf8(i, field) != b.utf8(j, field))
            return false;
    }
    return true;
}

qsizetype carryIds(EntryStore &whole, const EntryStore &newest)
{
    // The newest rows are the whole read's newest in the same order, some left out; rows appended
    // meanwhile stand in front. A log rewritten meanwhile shares few: the walk gives up.
    constexpr qsizetype strayAtMost = 65536;
    qsizetype carried = 0;
    qsizetype j = 0;
    for (qsizetype i = 0; i < whole.size() && j < newest.size() && i - carried <= strayAtMost; ++i) {
        if (!sameLogRow(whole, i, newest, j))
            continue;
        if (whole.id(i) != newest.id(j))
            whole.setId(i, newest.id(j));
        ++carried;
        ++j;
    }
    return carried;
}

HistoryEntry entryFromRow(const LoggedRow &row)
{
    HistoryEntry entry;
    for (const ColumnRule &rule : kColumnRules) {
        const qsizetype i = CSVLogger::columnIndex(rule.column);
        entry.*rule.member = row.holds(i) ? entryText(*row.column(i), rule) : QString();
    }
    entry.platform = derivePlatform(entry.url);
    return entry;
}

QString labelOf(const QString &stored)
{
    const auto rule = std::find_if(kColumnRules.cbegin(), kColumnRules.cend(),
                                   [](const ColumnRule &r) { return r.column == Column::ProjectTag; });
    return entryText(stored, *rule);
}

void setReadObserverForTesting(void (*observer)())
{
    g_readObserver = observer;
}

QString derivePlatform(const QString &url)
{
    if (!url.startsWith(QLatin1String("http"))) {
        if (url.toLower().contains(QLatin1String("wapo")))
            return QStringLiteral("Washington Post");
        return QStringLiteral("Other");
    }

    // A plain host is the one the parse finds, but for its case.
    if (const auto host = PlatformDetector::plainHost(QStringView(url)))
        return platformOfHost(host->toString().toLower());
    const auto address = PlatformDetector::detail::webAddress(url);
    if (!address)
        return QStringLiteral("Other");
    return platformOfHost(address->host().toLower());
}

bool keepIds(EntryStore &fresh, const EntryStore &previous)
{
    const qsizetype added = fresh.size() - previous.size();
    if (added < 0 || previous.isEmpty())
        return false;
    for (qsizetype i = 0; i < previous.size(); ++i) {
        // An id is carried only from the same row: one already carried needs no comparing.
        if (fresh.id(added + i) != previous.id(i) && !sameLogRow(fresh, added + i, previous, i))
            return false;
    }
    for (qsizetype i = 0; i < previous.size(); ++i) {
        if (fresh.id(added + i) != previous.id(i))
            fresh.setId(added + i, previous.id(i));
    }
    return true;
}

LoggedNames loggedNames(const EntryStore &entries)
{
    LoggedNames names;
    // Keyed by the stored UTF-8 as it stands: decoding a million names was most of the time.
    names.addMany(entries.size(), [&](qsizetype i) { return entries.utf8(i, EntryStore::Field::Filename); });
    return names;
}

} // namespace HistoryEntries
