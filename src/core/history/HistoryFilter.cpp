#include "core/history/HistoryFilter.h"

#include "core/attribution/AttributionFormatter.h"
#include "core/base/OwnThreads.h"
#include "core/base/PlatformDetector.h"
#include "core/base/Utf8Text.h"
#include "core/base/WordHash.h"

#include <QCollator>
#include <QLocale>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>
#include <span>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

namespace HistoryFilter {

namespace {

// Joins the fields of one entry; a query can only span two fields when it holds this character.
constexpr QChar separator(0x1F);
constexpr int searchedFields = Index::searchedFields;
// Ends each row's text in the index; like the separator, a query holding it is searched field by field.
constexpr char rowEnd = 0x1E;
// A search of fewer rows than this takes less than a thread's start; past it the rows are shared
// among a few threads.
constexpr size_t rowsPerThread = 100000;
constexpr int maxSearchThreads = 4;

QCollator caseInsensitiveCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

constexpr SortColumn sortColumns[] = {SortColumn::Date, SortColumn::Username, SortColumn::Title,
                                       SortColumn::Platform, SortColumn::Label};

// Case-folded first: some collation back ends (the C locale's among them) make keys that keep
// case whatever the collator was told.
QCollatorSortKey keyOf(const QCollator &collator, const QString &text)
{
    return collator.sortKey(text.toCaseFolded());
}

// The field a column sorts by: only that text is read of each entry.
EntryStore::Field sortField(SortColumn column)
{
    switch (column) {
    case SortColumn::Date:
        return EntryStore::Field::Date;
    case SortColumn::Username:
        return EntryStore::Field::Username;
    case SortColumn::Title:
        return EntryStore::Field::Title;
    case SortColumn::Platform:
        return EntryStore::Field::Platform;
    case SortColumn::Label:
        return EntryStore::Field::ProjectTag;
    }
    return EntryStore::Field::Date;
}

// The entries in ascending order of one column, equal texts in the entries' own order, and where
// the runs of equal texts are. `compare` orders two positions like a three-way comparison of their
// texts.
template <typename Compare>
SortOrder sortOrderOf(qsizetype count, const Compare &compare)
{
    SortOrder sorted;
    sorted.rows.resize(size_t(count));
    std::iota(sorted.rows.begin(), sorted.rows.end(), qint32(0));
    std::sort(sorted.rows.begin(), sorted.rows.end(), [&compare](qint32 a, qint32 b) {
        const int order = compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    sorted.sameAsBefore.resize(size_t(count));
    for (size_t i = 1; i < sorted.rows.size(); ++i)
        sorted.sameAsBefore[i] = compare(sorted.rows[i - 1], sorted.rows[i]) == 0;
    return sorted;
}

// Each position's place among the distinct texts of `sorted`, from 0, by position.
std::vector<qint32> ranksOf(const SortOrder &sorted)
{
    std::vector<qint32> ranks(sorted.rows.size());
    qint32 rank = 0;
    for (size_t i = 0; i < sorted.rows.size(); ++i) {
        if (i > 0 && !sorted.sameAsBefore[i])
            ++rank;
        ranks[size_t(sorted.rows[i])] = rank;
    }
    return ranks;
}

// The keys of this many entries at most are held at once by one thread while a column whose texts
// rarely repeat is sorted: a key per entry of a large list, all held through one sort, was most of
// its peak memory, and a sort over them all reached for keys scattered through hundreds of
// megabytes. Four times as many held by each of four threads were still the largest part of the
// open list's peak at a million rows (a click on "Title" took 25 MB more), for no shorter a sort.
constexpr qsizetype keysPerChunk = qsizetype(1) << 13;
// Keying a million titles takes seconds on one core.
constexpr int maxSortThreads = 4;

// Sorts the positions `rows` by the keys `keyOf` makes for them, equal keys in ascending order of
// position, and marks in `same` each place whose key equals the one before it (the first never).
// A byte a place, not the place's rank among the distinct keys: at a million rows that was 4 MB
// more held through the whole sort, the open list's peak.
// Beyond a chunk, each chunk is sorted with its keys, which are then dropped, and the chunks' orders
// are merged holding only each chunk's next key: every key is made twice, but no more than a
// chunk's are held.
template <typename KeyOf>
void sortByKeys(std::span<qint32> rows, std::span<quint8> same, const KeyOf &keyOf)
{
    std::vector<QCollatorSortKey> keys;
    // Sorts a part of `rows` in place; `keys` then holds its keys, in the part's former order,
    // and the answer the positions of the part's keys in sorted order.
    const auto sortPart = [&keys, &keyOf](std::span<qint32> part) {
        keys.clear();
        keys.reserve(part.size());
        for (const qint32 row : part)
            keys.push_back(keyOf(row));
        std::vector<quint32> order(part.size());
        std::iota(order.begin(), order.end(), quint32(0));
        std::sort(order.begin(), order.end(), [&keys, part](quint32 a, quint32 b) {
            const int compared = keys[a].compare(keys[b]);
            return compared != 0 ? compared < 0 : part[a] < part[b];
        });
        const std::vector<qint32> former(part.begin(), part.end());
        for (size_t i = 0; i < order.size(); ++i)
            part[i] = former[order[i]];
        return order;
    };
    const size_t count = rows.size();
    if (count <= size_t(keysPerChunk)) {
        const std::vector<quint32> order = sortPart(rows);
        for (size_t i = 0; i < count; ++i)
            same[i] = i > 0 && keys[order[i - 1]].compare(keys[order[i]]) == 0;
        return;
    }

    struct Chunk
    {
        size_t next; // in `chunked`
        size_t end;
        std::optional<QCollatorSortKey> key; // of chunked[next], none once the chunk is done
    };
    std::vector<qint32> chunked(rows.begin(), rows.end());
    std::vector<Chunk> chunks;
    for (size_t first = 0; first < count; first += size_t(keysPerChunk)) {
        const size_t last = std::min(count, first + size_t(keysPerChunk));
        sortPart(std::span<qint32>(chunked).subspan(first, last - first));
        chunks.push_back({first, last, std::nullopt});
    }
    keys = {};
    for (Chunk &chunk : chunks)
        chunk.key = keyOf(chunked[chunk.next]);

    // A tournament over the chunks' next positions, ties to the earlier position: node 0 holds
    // the chunk that goes next, nodes 1 to k - 1 the losers of their matches, and chunk i plays
    // from node (k + i) / 2 up.
    const auto before = [&chunks, &chunked](size_t a, size_t b) {
        const Chunk &x = chunks[a];
        const Chunk &y = chunks[b];
        if (!x.key || !y.key)
            return bool(x.key);
        const int compared = x.key->compare(*y.key);
        return compared != 0 ? compared < 0 : chunked[x.next] < chunked[y.next];
    };
    const size_t k = chunks.size();
    std::vector<size_t> tree(k);
    {
        std::vector<size_t> winners(2 * k);
        std::iota(winners.begin() + qsizetype(k), winners.end(), size_t(0));
        for (size_t node = k - 1; node >= 1; --node) {
            const size_t left = winners[2 * node];
            const size_t right = winners[2 * node + 1];
            const bool leftWins = !before(right, left);
            winners[node] = leftWins ? left : right;
            tree[node] = leftWins ? right : left;
        }
        tree[0] = winners[1];
    }
    std::optional<QCollatorSortKey> previous;
    for (size_t at = 0; at < count; ++at) {
        const size_t winner = tree[0];
        Chunk &chunk = chunks[winner];
        same[at] = previous && previous->compare(*chunk.key) == 0;
        rows[at] = chunked[chunk.next];
        previous = std::move(chunk.key);
        chunk.key.reset();
        if (++chunk.next < chunk.end)
            chunk.key = keyOf(chunked[chunk.next]);
        size_t best = winner;
        for (size_t node = (k + winner) / 2; node >= 1; node /= 2) {
            if (before(tree[node], best))
                std::swap(tree[node], best);
        }
        tree[0] = best;
    }
}

// Calls `work(part)` for each part in [0, parts), each on a thread of its own, the first on the
// calling thread; a part without a thread to spare is done by one that has ended its own.
template <typename Work>
void onThreads(int parts, const Work &work)
{
    std::atomic<int> next{0};
    OwnThreads::runOnEach(parts, [&work, &next, parts] {
        for (int part = next++; part < parts; part = next++)
            work(part);
    });
}

// sortOrderOf() of `count` positions by their collation keys; `makeKeyOf()` gives a maker of the
// keys of positions for one thread. A large list is split by its keys, as a sample of them shows
// them spread, into buckets that hold the keys of one stretch of the order each and are sorted
// apart on a few threads.
template <typename MakeKeyOf>
SortOrder sortOrderByKeys(qsizetype count, const MakeKeyOf &makeKeyOf)
{
    const size_t n = size_t(count);
    SortOrder sorted;
    sorted.rows.resize(n);
    std::iota(sorted.rows.begin(), sorted.rows.end(), qint32(0));
    const auto takeSame = [&sorted](const std::vector<quint8> &same) {
        sorted.sameAsBefore.assign(same.begin(), same.end());
    };
    const int threads = std::min(QThread::idealThreadCount(), maxSortThreads);
    // Buckets of about half a chunk, as an even spread of the keys would fill them.
    const size_t bucketCount = std::min<size_t>(256, n / size_t(keysPerChunk / 2));
    if (threads <= 1 || bucketCount < 4) {
        std::vector<quint8> same(n);
        sortByKeys(std::span<qint32>(sorted.rows), std::span<quint8>(same), makeKeyOf());
        takeSame(same);
        return sorted;
    }

    // Bucket b holds the keys from the (b - 1)-th splitter on, up to the b-th: equal keys share a
    // bucket, and every key in a bucket comes after every key in the ones before it.
    std::vector<QCollatorSortKey> splitters;
    {
        const auto keyOf = makeKeyOf();
        const size_t sampleCount = bucketCount * 32;
        std::vector<QCollatorSortKey> samples;
        samples.reserve(sampleCount);
        for (size_t i = 0; i < sampleCount; ++i)
            samples.push_back(keyOf(qint32(i * n / sampleCount)));
        std::sort(samples.begin(), samples.end(),
                  [](const QCollatorSortKey &a, const QCollatorSortKey &b) { return a.compare(b) < 0; });
        // Equal splitters leave the buckets between them empty.
        for (size_t b = 1; b < bucketCount; ++b)
            splitters.push_back(samples[b * sampleCount / bucketCount]);
    }
    std::vector<quint8> bucketOf(n);
    const size_t share = (n + size_t(threads) - 1) / size_t(threads);
    onThreads(threads, [&](int part) {
        const auto keyOf = makeKeyOf();
        for (size_t row = size_t(part) * share; row < std::min(n, size_t(part + 1) * share); ++row) {
            const QCollatorSortKey key = keyOf(qint32(row));
            bucketOf[row] = quint8(std::upper_bound(splitters.begin(), splitters.end(), key,
                                                    [](const QCollatorSortKey &a, const QCollatorSortKey &b) {
                                                        return a.compare(b) < 0;
                                                    })
                                   - splitters.begin());
        }
    });
    // The positions by bucket, each bucket's in their own order.
    std::vector<size_t> starts(splitters.size() + 2, 0);
    for (const quint8 bucket : bucketOf)
        ++starts[size_t(bucket) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    {
        std::vector<size_t> next(starts.begin(), starts.end() - 1);
        for (size_t row = 0; row < n; ++row)
            sorted.rows[next[bucketOf[row]]++] = qint32(row);
    }
    // Each position's bucket is not needed again: its bytes take the buckets' marks of equal keys.
    std::vector<quint8> &same = bucketOf;
    const size_t buckets = starts.size() - 1;
    std::atomic<size_t> nextBucket{0};
    onThreads(threads, [&](int) {
        const auto keyOf = makeKeyOf();
        for (size_t b = nextBucket++; b < buckets; b = nextBucket++) {
            const size_t size = starts[b + 1] - starts[b];
            if (size == 0)
                continue;
            sortByKeys(std::span<qint32>(sorted.rows).subspan(starts[b], size),
                       std::span<quint8>(same).subspan(starts[b], size), keyOf);
        }
    });
    // Equal keys share a bucket, so a bucket's first key, marked as a first, differs from the one
    // before it.
    takeSame(same);
    return sorted;
}

// "yyyy-MM-dd HH:mm" as the number yyyyMMddHHmm, which orders as the text does; none for a date in
// any other form.
std::optional<qint64> dateNumber(QByteArrayView date)
{
    constexpr qsizetype length = 16;
    if (date.size() != length)
        return std::nullopt;
    qint64 number = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = char16_t(uchar(date.at(i)));
        if (i == 4 || i == 7) {
            if (c != u'-')
                return std::nullopt;
        } else if (i == 10) {
            if (c != u' ')
                return std::nullopt;
        } else if (i == 13) {
            if (c != u':')
                return std::nullopt;
        } else if (c >= u'0' && c <= u'9') {
            number = number * 10 + (c - u'0');
        } else {
            return std::nullopt;
        }
    }
    return number;
}

// Dates compare as their texts do; the other columns by collation.
SortOrder sortOrderOf(const QCollator &collator, const EntryStore &entries, SortColumn column)
{
    if (column == SortColumn::Date)
        return dateOrder(entries);
    if (column == SortColumn::Title) {
        // Titles rarely repeat: a key per entry, though not all held at once, made by a collator of
        // its own on each thread that keys titles.
        return sortOrderByKeys(entries.size(), [&collator, &entries, column] {
            QCollator own(collator.locale());
            own.setCaseSensitivity(collator.caseSensitivity());
            own.setNumericMode(collator.numericMode());
            own.setIgnorePunctuation(collator.ignorePunctuation());
            return [own, &entries, column](qint32 row) { return keyOf(own, entries.text(row, sortField(column))); };
        });
    }
    // Names, platforms and labels repeat across a library: each distinct text is keyed and sorted
    // once (a million keys held at once were a large part of the list's peak memory), and the
    // entries follow their texts' places.
    const size_t count = size_t(entries.size());
    QHash<QString, int> placeOf;
    QStringList texts;
    std::vector<int> textOf(count);
    for (size_t i = 0; i < count; ++i) {
        const QString text = entries.text(qsizetype(i), sortField(column));
        auto place = placeOf.constFind(text);
        if (place == placeOf.cend()) {
            place = placeOf.insert(text, int(texts.size()));
            texts.append(text);
        }
        textOf[i] = *place;
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(texts.size()));
    for (const QString &text : std::as_const(texts))
        keys.push_back(keyOf(collator, text));
    const std::vector<qint32> textRanks = ranksOf(
        sortOrderOf(texts.size(), [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]); }));
    // Each entry's rank, in place of its text's place.
    for (size_t i = 0; i < count; ++i)
        textOf[i] = textRanks[size_t(textOf[i])];
    // In order of rank, each rank's entries in their own order.
    const qint32 rankCount = textRanks.empty() ? 0 : *std::max_element(textRanks.begin(), textRanks.end()) + 1;
    std::vector<size_t> next(size_t(rankCount) + 1, 0);
    for (const int rank : textOf)
        ++next[size_t(rank) + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    SortOrder sorted;
    sorted.rows.resize(count);
    for (size_t i = 0; i < count; ++i)
        sorted.rows[next[size_t(textOf[i])]++] = qint32(i);
    sorted.sameAsBefore.resize(count);
    for (size_t i = 1; i < count; ++i)
        sorted.sameAsBefore[i] = textOf[size_t(sorted.rows[i])] == textOf[size_t(sorted.rows[i - 1])];
    return sorted;
}

} // namespace

namespace {

// A record kept under a file name, as the store writes its key.
constexpr QLatin1String filenameKeyPrefix("filename::");

} // namespace

std::optional<OriginalSource> sourceFor(const HistoryEntry &entry, const SourceSnapshot &sources)
{
    if (auto it = sources.constFind(entry.videoId); it != sources.constEnd())
        return it.value();
    if (auto it = sources.constFind(filenameKeyPrefix + entry.filename); it != sources.constEnd())
        return it.value();
    if (auto it = sources.constFind(entry.filename); it != sources.constEnd())
        return it.value();
    return std::nullopt;
}

namespace {

// What an entry whose address names no brand shows: its stored platform's brand, else the
// stored platform.
QString platformShown(const QString &platform)
{
    if (auto brand = PlatformDetector::brandName(platform))
        return *brand;
    return platform;
}

QString searchTextOf(const OriginalSource &source)
{
    QStringList parts{source.title};
    for (const std::optional<QString> *field : {&source.year, &source.director, &source.studio, &source.developer,
                                                &source.platform, &source.outlet, &source.provider, &source.notes}) {
        if (*field)
            parts.append(**field);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString displayPlatform(const HistoryEntry &entry)
{
    if (auto brand = PlatformDetector::brandNameFromURL(entry.url))
        return *brand;
    return platformShown(entry.platform);
}

QStringList allLabels(const EntryStore &entries)
{
    QSet<WordHash::Key> seenText;
    QSet<QString> seen;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        entries.prefetch(i + EntryStore::prefetchAhead, EntryStore::Field::ProjectTag);
        const QByteArrayView label = entries.utf8(i, EntryStore::Field::ProjectTag);
        if (!label.isEmpty() && !seenText.contains({label})) {
            seenText.insert({label});
            seen.insert(EntryStore::decoded(label));
        }
    }
    QStringList labels(seen.begin(), seen.end());
    std::sort(labels.begin(), labels.end());
    return labels;
}

namespace {

// Distinct non-empty names, sorted ignoring case in the user's locale.
QStringList sortedPlatforms(const QSet<QString> &names)
{
    QStringList platforms;
    platforms.reserve(names.size());
    for (const QString &name : names) {
        if (!name.isEmpty())
            platforms.append(name);
    }
    const QCollator collator = caseInsensitiveCollator();
    std::stable_sort(platforms.begin(), platforms.end(),
              [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return platforms;
}

} // namespace

QStringList allPlatforms(const EntryStore &entries)
{
    QSet<QString> seen;
    for (const HistoryEntry &entry : entries)
        seen.insert(displayPlatform(entry));
    return sortedPlatforms(seen);
}

QString originalSourceSearchText(const HistoryEntry &entry, const SourceSnapshot &sources)
{
    const std::optional<OriginalSource> source = sourceFor(entry, sources);
    return source ? searchTextOf(*source) : QString();
}

QString originalSourceLine(const Defaults &settings, const HistoryEntry &entry, const SourceSnapshot &sources)
{
    const std::optional<OriginalSource> source = sourceFor(entry, sources);
    if (!source)
        return {};
    const auto type = AttributionFormatter::formatType(source->sourceType);
    const QString line = AttributionFormatter::apply(AttributionFormatter::formatString(settings, type),
                                                     AttributionFormatter::tokens(*source));
    if (!line.isEmpty())
        return line;
    // A template can leave a stored record without a word (the built-in "other" one is only the
    // creator). An empty line reads as "no source" and would offer an empty form that replaces
    // the record on save, so the line falls back to the record's own words, then its category.
    for (const QString &text : {source->title, source->creator.value_or(QString()), source->notes.value_or(QString())}) {
        if (!text.trimmed().isEmpty())
            return text.simplified();
    }
    return displayName(source->sourceType);
}

QString selectionSummary(qsizetype checkedCount)
{
    if (checkedCount == 0)
        return {};
    return QString::number(checkedCount) + QStringLiteral(" selected");
}

namespace {

// The searched fields of the entries, in the order a row is most likely to hold a query.
constexpr EntryStore::Field storedSearchFields[] = {
    EntryStore::Field::Title,    EntryStore::Field::Username,   EntryStore::Field::DisplayName,
    EntryStore::Field::Platform, EntryStore::Field::ProjectTag, EntryStore::Field::Url,
    EntryStore::Field::Date,
};
static_assert(std::size(storedSearchFields) + 1 == searchedFields, "every searched field but the source's");

// ASCII capitals to small letters; every other byte, UTF-8's multi-byte ones among them, as it is.
constexpr std::array<uchar, 256> asciiFold = [] {
    std::array<uchar, 256> fold{};
    for (int c = 0; c < 256; ++c)
        fold[size_t(c)] = uchar(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return fold;
}();

// Whether lower-casing the decoded text gives what folding its ASCII capitals does, byte for byte:
// then the stored text itself is searched. Not so for a capital beyond ASCII (İ, Σ, full-width
// letters) or bytes that are not UTF-8 (decoding replaces them). Asked of a few million fields
// while the index is made: each character is asked for its lower case where it stands, where
// decoding, lower-casing and encoding the text again took a quarter of the index's time.
bool foldsAsItLowers(QByteArrayView text)
{
    if (Utf8Text::isAscii(text))
        return true;
    const auto *const bytes = reinterpret_cast<const uchar *>(text.data());
    const auto *const end = bytes + text.size();
    for (qsizetype at = 0; at < text.size();) {
        const uchar lead = bytes[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // Each sequence is judged as it is decoded, where a pass of its own over the text took
        // an eighth of the index's time.
        const qsizetype length = Utf8Text::sequenceLength(bytes + at, end);
        if (length == 0)
            return false;
        char32_t c = lead & (0x7F >> length);
        for (int i = 1; i < length; ++i)
            c = (c << 6) | (bytes[at + i] & 0x3F);
        // İ alone lower-cases to two characters, which the one-character answer leaves as İ.
        if (QChar::toLower(c) != c || c == U'\u0130')
            return false;
        at += length;
    }
    return true;
}

// Whether `text`, its ASCII capitals folded, holds the lower-cased `needle`. A lower-cased needle
// holds no ASCII capital, and a multi-byte UTF-8 character only matches itself.
bool foldedHolds(QByteArrayView text, QByteArrayView needle)
{
    const qsizetype n = needle.size();
    if (n == 0)
        return true;
    if (text.size() < n)
        return false;
    const auto *const hay = reinterpret_cast<const uchar *>(text.data());
    const auto *const want = reinterpret_cast<const uchar *>(needle.data());
    const auto restMatches = [&](qsizetype at) {
        qsizetype i = 1;
        while (i < n && asciiFold[hay[at + i]] == want[i])
            ++i;
        return i == n;
    };
    const uchar first = want[0];
    const qsizetype lastStart = text.size() - n;
    qsizetype at = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time find where the first character may start: a small letter also
    // matches its capital, which differs from it only in the 0x20 bit.
    const bool letter = first >= 'a' && first <= 'z';
    const __m128i wanted = _mm_set1_epi8(char(first));
    const __m128i caseBit = _mm_set1_epi8(letter ? char(0x20) : char(0));
    for (; at <= lastStart && at + 16 <= text.size(); at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + at));
        unsigned candidates = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(chunk, caseBit), wanted)));
        while (candidates != 0) {
            const qsizetype start = at + qsizetype(__builtin_ctz(candidates));
            if (start > lastStart)
                return false;
            if (restMatches(start))
                return true;
            candidates &= candidates - 1;
        }
    }
#endif
    for (; at <= lastStart; ++at) {
        if (asciiFold[hay[at]] == first && restMatches(at))
            return true;
    }
    return false;
}

// Whether looking the stored text up by its bytes finds what looking up its decoded text does:
// not so for bytes that are not UTF-8, which decoding replaces.
bool decodesToItself(QByteArrayView text)
{
    return Utf8Text::isAscii(text) || text.isValidUtf8();
}

// sourceFor() of the entries' rows, read from their stored bytes: a key made for each of a million
// rows took most of the index's time. The records are looked up by the UTF-8 of their keys. Read
// only once made: the ranges of a large index share it.
class SourceLookups
{
public:
    explicit SourceLookups(const SourceSnapshot &sources)
        : m_sources(sources)
    {
        m_keys.reserve(size_t(sources.size()));
        for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
            QByteArray key = it.key().toUtf8();
            // A key that is not text (a lone surrogate) is no decoded row's.
            if (QString::fromUtf8(key) != it.key())
                continue;
            const QByteArrayView view = m_keys.emplace_back(std::move(key));
            m_keyHoldsReplacement = m_keyHoldsReplacement || it.key().contains(QChar(QChar::ReplacementCharacter));
            m_byKey.insert(view, &it.value());
            markKey(view);
            if (view.startsWith(QByteArrayView(filenameKeyPrefix.data(), filenameKeyPrefix.size()))) {
                m_byFilename.insert(view.sliced(filenameKeyPrefix.size()), &it.value());
                markKey(view.sliced(filenameKeyPrefix.size()));
            }
        }
    }

    // originalSourceSearchText() of the row.
    QString sourceTextOf(const EntryStore::RowTexts &row) const
    {
        if (m_sources.isEmpty())
            return {};
        const QByteArrayView videoId = row.utf8(EntryStore::Field::VideoId);
        const QByteArrayView filename = row.utf8(EntryStore::Field::Filename);
        // Bytes that are not UTF-8 decode to a text holding a replacement character, which only
        // such a key can be; without one, no look-up of either form finds them, and the rows'
        // texts need not be judged.
        if (m_keyHoldsReplacement && (!decodesToItself(videoId) || !decodesToItself(filename))) {
            HistoryEntry entry;
            entry.videoId = EntryStore::decoded(videoId);
            entry.filename = EntryStore::decoded(filename);
            return originalSourceSearchText(entry, m_sources);
        }
        const bool idMayBeKey = mayBeKey(videoId);
        const bool nameMayBeKey = mayBeKey(filename);
        // In sourceFor()'s order.
        for (const auto &[table, key, mayBe] : {std::tuple{&m_byKey, videoId, idMayBeKey},
                                                std::tuple{&m_byFilename, filename, nameMayBeKey},
                                                std::tuple{&m_byKey, filename, nameMayBeKey}}) {
            if (!mayBe)
                continue;
            if (const auto found = table->constFind(key); found != table->cend())
                return searchTextOf(**found);
        }
        return {};
    }

private:
    // Most rows have no source. A bit for each key's hash, in a table small enough to stay in the
    // processor's caches, rules out most of their texts before the tables are asked: asking them
    // three times for each of a million rows took the index a fifth of its time.
    static constexpr int filterBits = 18;
    static size_t bitOf(QByteArrayView key) { return WordHash::of(key) & ((size_t(1) << filterBits) - 1); }
    void markKey(QByteArrayView key)
    {
        const size_t bit = bitOf(key);
        m_keyBits[bit >> 6] |= quint64(1) << (bit & 63);
    }
    bool mayBeKey(QByteArrayView text) const
    {
        const size_t bit = bitOf(text);
        return m_keyBits[bit >> 6] & (quint64(1) << (bit & 63));
    }

    std::vector<quint64> m_keyBits = std::vector<quint64>(size_t(1) << (filterBits - 6), 0);
    bool m_keyHoldsReplacement = false;
    const SourceSnapshot &m_sources;
    // The UTF-8 of the keys, which the tables' views point into.
    std::vector<QByteArray> m_keys;
    QHash<QByteArrayView, const OriginalSource *> m_byKey;
    QHash<QByteArrayView, const OriginalSource *> m_byFilename; // the "filename::" keys, by file name
};

// displayPlatform() of the entries' rows as places among the distinct names, numbered in the
// order the rows first show them: each address's host and each stored platform is worked out
// once, where an address parsed for each of a million rows took most of the index's time.
class PlatformPlaces
{
public:
    // The place of the row's displayPlatform() among names().
    quint32 platformOf(const EntryStore::RowTexts &row)
    {
        const QByteArrayView url = row.utf8(EntryStore::Field::Url);
        std::optional<quint32> branded;
        // The address up to its host's end: reading the host of each of a million addresses took
        // longer than finding the brand of the few hosts they share.
        const QByteArrayView head = url.first(hostEnd(url));
        if (auto known = m_brandOfHead.constFind(head); known != m_brandOfHead.cend()) {
            branded = *known;
        } else {
            branded = brandPlace(url);
            // A plain host is all its brand depends on, and it ends where the head does.
            if (PlatformDetector::plainHost(url))
                m_brandOfHead.insert(head, branded);
        }
        if (branded)
            return *branded;
        const QByteArrayView platform = row.utf8(EntryStore::Field::Platform);
        auto known = m_platformShown.constFind(platform);
        if (known == m_platformShown.cend())
            known = m_platformShown.insert(platform, placeOf(platformShown(EntryStore::decoded(platform))));
        return *known;
    }

    // The place of `name`, a new one after the others when it has none yet.
    quint32 placeOf(const QString &name)
    {
        auto place = m_places.constFind(name);
        if (place == m_places.cend()) {
            place = m_places.insert(name, quint32(m_names.size()));
            m_names.append(name);
        }
        return *place;
    }

    // The distinct display platforms, in the order of their first rows.
    const QStringList &names() const { return m_names; }

private:
    // Where the host of `url` ends, after "://", at its first '/', '?' or '#'; its end without them.
    static qsizetype hostEnd(QByteArrayView url)
    {
        const qsizetype colon = url.indexOf(':');
        if (colon < 0 || !url.sliced(colon).startsWith("://"))
            return url.size();
        for (qsizetype at = colon + 3; at < url.size(); ++at) {
            const char c = url[at];
            if (c == '/' || c == '?' || c == '#')
                return at;
        }
        return url.size();
    }

    std::optional<quint32> brandPlace(QByteArrayView url)
    {
        if (auto brand = PlatformDetector::brandNameFromURL(EntryStore::decoded(url)))
            return placeOf(*brand);
        return std::nullopt;
    }

    // Views into the entries' own text.
    QHash<QByteArrayView, std::optional<quint32>> m_brandOfHead;
    QHash<QByteArrayView, quint32> m_platformShown;
    QHash<QString, quint32> m_places;
    QStringList m_names;
};

// The index's copied texts seen so far, found by their bytes: a table of their places by hash,
// open addressed, twice as many slots as texts.
class DistinctTexts
{
public:
    DistinctTexts(const QByteArray &text, const std::vector<qsizetype> &starts)
        : m_text(text)
        , m_starts(starts)
    {
    }

    std::optional<quint32> find(QByteArrayView text) const
    {
        if (m_slots.empty())
            return std::nullopt;
        for (size_t at = slotOf(text);; at = (at + 1) & (m_slots.size() - 1)) {
            const quint32 held = m_slots[at];
            if (held == 0)
                return std::nullopt;
            if (textOf(held - 1) == text)
                return held - 1;
        }
    }

    // The last text of m_text, known not to be held yet.
    void add(quint32 index)
    {
        if (2 * (m_count + 1) > m_slots.size()) {
            std::vector<quint32> held = std::exchange(m_slots, std::vector<quint32>(std::max<size_t>(1024, 2 * m_slots.size())));
            for (const quint32 slot : held) {
                if (slot != 0)
                    place(slot - 1);
            }
        }
        place(index);
        ++m_count;
    }

private:
    QByteArrayView textOf(quint32 index) const
    {
        const qsizetype start = m_starts[index];
        const qsizetype end = index + 1 < m_starts.size() ? m_starts[index + 1] : m_text.size();
        return QByteArrayView(m_text).sliced(start, end - start);
    }
    size_t slotOf(QByteArrayView text) const { return qHash(text) & (m_slots.size() - 1); }
    void place(quint32 index)
    {
        size_t at = slotOf(textOf(index));
        while (m_slots[at] != 0)
            at = (at + 1) & (m_slots.size() - 1);
        m_slots[at] = index + 1;
    }

    const QByteArray &m_text;
    const std::vector<qsizetype> &m_starts;
    std::vector<quint32> m_slots; // a text's index + 1; 0 for none
    size_t m_count = 0;
};

// How many rows pass between two looks at the stop flag: a few hundred microseconds of search.
constexpr size_t rowsBetweenStops = 4096;

bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

} // namespace

struct Index::Orders
{
    // One guard a column: a pass that waits for the date order does not wait for the titles'.
    std::array<std::mutex, std::size(sortColumns)> guards;
    std::array<std::shared_ptr<const SortOrder>, std::size(sortColumns)> made;
};

namespace {

using FieldEnds = std::array<qsizetype, searchedFields>;

// Where `text` is kept among the distinct copied texts `texts` (each starting at its `starts`):
// the one held already when its marks split it, else a new one at the end; `ends`, for a text
// that its marks do not split, is where its fields end within it, kept as its own in `fieldEnds`.
quint32 keptText(QByteArrayView text, const FieldEnds *ends, QByteArray &texts, std::vector<qsizetype> &starts,
                 DistinctTexts &distinct, QHash<quint32, FieldEnds> &fieldEnds)
{
    if (!ends) {
        if (const std::optional<quint32> held = distinct.find(text))
            return *held;
    }
    const auto kept = quint32(starts.size());
    const qsizetype start = texts.size();
    starts.push_back(start);
    texts += text;
    if (!ends) {
        distinct.add(kept);
        return kept;
    }
    FieldEnds moved = *ends;
    for (qsizetype &end : moved)
        end += start;
    fieldEnds.insert(kept, moved);
    return kept;
}

// A list shorter than this is made on one thread: its range would take less than handing it over.
constexpr qsizetype leastRowsPerRange = 25000;
constexpr int maxIndexThreads = 4;
// Ranges a thread: the ranges made but not joined yet are held beside the index, and smaller ones
// are joined sooner.
constexpr int rangesPerThread = 4;

// The ranges' own threads, apart from the shared pool: Qt's painting splits a large fill across
// that pool and waits for its parts, and a long list's ranges filling it held the window's paint
// until one of them ended.
QThreadPool &rangeThreads()
{
    static QThreadPool &pool = *[] {
        static QThreadPool made;
        made.setMaxThreadCount(maxIndexThreads);
        return &made;
    }();
    return pool;
}

} // namespace

// What the index holds of a range of rows, its texts and platform places numbered within the
// range: joined in the ranges' order, they number them as one thread does.
struct Index::Range
{
    Range(const EntryStore &entries, qsizetype first, qsizetype last, const SourceLookups &lookups);

    std::vector<qint32> copied;
    std::vector<quint8> copiedFields;
    std::vector<quint32> copyText;
    QByteArray text;
    std::vector<qsizetype> textStarts;
    QHash<quint32, FieldEnds> fieldEnds;
    QStringList platformNames;
    Places platformOf; // of the range's rows, from its first
};

Index::Range::Range(const EntryStore &entries, qsizetype first, qsizetype last, const SourceLookups &lookups)
{
    platformOf.reserve(size_t(last - first));
    PlatformPlaces places;
    QByteArray rowText;
    DistinctTexts distinct(text, textStarts);
    for (qsizetype row = first; row < last; ++row) {
        const EntryStore::RowTexts texts = entries.rowTexts(row);
        const QString sourceText = lookups.sourceTextOf(texts);
        // The fields whose stored text folded is not their lower case, and the source's text.
        quint8 fields = sourceText.isEmpty() ? 0 : quint8(1U << (searchedFields - 1));
        for (int i = 0; i + 1 < searchedFields; ++i) {
            if (!foldsAsItLowers(texts.utf8(storedSearchFields[i])))
                fields |= quint8(1U << i);
        }
        if (fields != 0) {
            rowText.clear();
            FieldEnds ends{};
            int copiedCount = 0;
            for (int i = 0; i < searchedFields; ++i) {
                if (!(fields & (1U << i)))
                    continue;
                const QString field = i + 1 < searchedFields ? texts.text(storedSearchFields[i]) : sourceText;
                rowText += field.toLower().toUtf8();
                ends[size_t(copiedCount++)] = rowText.size();
                rowText += char(separator.unicode());
            }
            rowText += rowEnd;
            const auto marks = std::count_if(rowText.cbegin(), rowText.cend(),
                                             [](char c) { return c == char(separator.unicode()) || c == rowEnd; });
            // A text split by its marks is the same text whichever fields it came from.
            const bool splitByMarks = marks == copiedCount + 1;
            copied.push_back(qint32(row));
            copiedFields.push_back(fields);
            copyText.push_back(keptText(rowText, splitByMarks ? nullptr : &ends, text, textStarts, distinct, fieldEnds));
        }
        platformOf.append(places.platformOf(texts));
    }
    platformNames = places.names();
}

Index::Index(const EntryStore &entries, const SourceSnapshot &sources, qsizetype rowsPerRange)
    : m_entries(entries)
    , m_orders(std::make_shared<Orders>())
{
    const qsizetype rows = entries.size();
    if (rowsPerRange <= 0) {
        const qsizetype ranges = std::clamp(QThread::idealThreadCount(), 1, maxIndexThreads) * rangesPerThread;
        rowsPerRange = std::max(leastRowsPerRange, (rows + ranges - 1) / ranges);
    }
    const SourceLookups lookups(sources);
    // The ranges after the first are made on threads of their own, the first here; waiting for a
    // range no thread has taken yet makes it here.
    std::vector<QFuture<Range>> later;
    const auto waitForAll = qScopeGuard([&later] {
        for (QFuture<Range> &range : later)
            range.waitForFinished();
    });
    for (qsizetype first = rowsPerRange; first < rows; first += rowsPerRange) {
        const qsizetype last = std::min(rows, first + rowsPerRange);
        later.push_back(QtConcurrent::run(&rangeThreads(), [&entries, &lookups, first, last] {
            return Range(entries, first, last, lookups);
        }));
    }

    m_platformOf.reserve(size_t(rows));
    DistinctTexts distinct(m_text, m_textStarts);
    PlatformPlaces platforms;
    // A range's texts and places in the numbers of the ranges before it: a text or a platform
    // they met keeps its number, one first met here takes the next. Each range is let go of as
    // it is joined.
    const auto join = [&](Range range) {
        std::vector<quint32> textOf(range.textStarts.size());
        for (size_t t = 0; t < textOf.size(); ++t) {
            const qsizetype start = range.textStarts[t];
            const qsizetype end = t + 1 < textOf.size() ? range.textStarts[t + 1] : range.text.size();
            const auto own = range.fieldEnds.constFind(quint32(t));
            FieldEnds ends{};
            if (own != range.fieldEnds.cend()) {
                ends = *own;
                for (qsizetype &at : ends)
                    at -= start;
            }
            textOf[t] = keptText(QByteArrayView(range.text).sliced(start, end - start),
                                 own != range.fieldEnds.cend() ? &ends : nullptr, m_text, m_textStarts, distinct,
                                 m_fieldEnds);
        }
        m_copied.insert(m_copied.end(), range.copied.begin(), range.copied.end());
        m_copiedFields.insert(m_copiedFields.end(), range.copiedFields.begin(), range.copiedFields.end());
        for (const quint32 text : range.copyText)
            m_copyText.push_back(textOf[text]);
        std::vector<quint32> placeOf(size_t(range.platformNames.size()));
        for (size_t p = 0; p < placeOf.size(); ++p)
            placeOf[p] = platforms.placeOf(range.platformNames[qsizetype(p)]);
        for (size_t row = 0; row < range.platformOf.size(); ++row)
            m_platformOf.append(placeOf[range.platformOf.at(row)]);
    };
    join(Range(entries, 0, std::min(rows, rowsPerRange), lookups));
    for (QFuture<Range> &range : later)
        join(range.takeResult());
    later.clear();
    m_platformNames = platforms.names();
    m_text.squeeze();
    m_textStarts.shrink_to_fit();
}

void Index::Places::append(quint32 place)
{
    if (m_wide.empty() && place <= std::numeric_limits<quint16>::max()) {
        m_narrow.push_back(quint16(place));
        return;
    }
    if (m_wide.empty()) {
        m_wide.reserve(m_narrow.capacity());
        m_wide.assign(m_narrow.begin(), m_narrow.end());
        m_narrow = {};
    }
    m_wide.push_back(place);
}

bool Index::Places::operator==(const Places &other) const
{
    return m_narrow == other.m_narrow && m_wide == other.m_wide;
}

bool Index::operator==(const Index &other) const
{
    return m_copied == other.m_copied && m_copiedFields == other.m_copiedFields && m_copyText == other.m_copyText
        && m_text == other.m_text && m_textStarts == other.m_textStarts && m_fieldEnds == other.m_fieldEnds
        && m_platformNames == other.m_platformNames && m_platformOf == other.m_platformOf;
}

QStringList Index::platforms() const
{
    // Each name once here, whatever the number of rows: a pass of its own over a million entries
    // decoded every field of each and parsed its address a second time.
    return sortedPlatforms(QSet<QString>(m_platformNames.cbegin(), m_platformNames.cend()));
}

namespace {

size_t placeOfColumn(SortColumn column)
{
    return size_t(std::find(std::begin(sortColumns), std::end(sortColumns), column) - std::begin(sortColumns));
}

} // namespace

const SortOrder &Index::sortOrder(SortColumn column) const
{
    static const SortOrder none;
    if (!m_orders)
        return none; // an index made over nothing
    const size_t at = placeOfColumn(column);
    // Made while the others wait: two passes asking at once share one order.
    const std::lock_guard<std::mutex> lock(m_orders->guards.at(at));
    std::shared_ptr<const SortOrder> &order = m_orders->made.at(at);
    if (!order)
        order = std::make_shared<const SortOrder>(sortOrderOf(caseInsensitiveCollator(), m_entries, column));
    return *order;
}

bool Index::hasOrder(SortColumn column) const
{
    if (!m_orders)
        return true; // an index made over nothing
    const size_t at = placeOfColumn(column);
    std::unique_lock<std::mutex> lock(m_orders->guards.at(at), std::try_to_lock);
    return lock.owns_lock() && m_orders->made.at(at);
}

void Index::adoptOrder(SortColumn column, std::shared_ptr<const SortOrder> order) const
{
    if (!m_orders || !order || order->rows.size() != size_t(size()))
        return;
    const size_t at = placeOfColumn(column);
    // A pass making the order holds its guard: that one serves, and the caller is not held.
    std::unique_lock<std::mutex> lock(m_orders->guards.at(at), std::try_to_lock);
    if (lock.owns_lock() && !m_orders->made.at(at))
        m_orders->made.at(at) = std::move(order);
}

size_t Index::textEndsAt(quint32 text) const
{
    return text + 1 < m_textStarts.size() ? size_t(m_textStarts[text + 1]) : size_t(m_text.size());
}

bool Index::copyHolds(size_t copy, QByteArrayView needle, bool byField) const
{
    const char *const text = m_text.constData();
    const auto holds = [&](size_t begin, size_t end) {
        return ::memmem(text + begin, end - begin, needle.data(), size_t(needle.size())) != nullptr;
    };
    const quint32 copied = m_copyText[copy];
    const size_t textEnd = textEndsAt(copied);
    // In UTF-8 a byte match is a match of whole characters, and without a separator in the query
    // it lies inside one field.
    if (!byField)
        return holds(size_t(m_textStarts[copied]), textEnd);
    // The query holds a separator or a row end: each field on its own.
    const auto bounds = m_fieldEnds.constFind(copied);
    size_t begin = size_t(m_textStarts[copied]);
    const int copiedCount = std::popcount(uint(m_copiedFields[copy]));
    for (int i = 0; i < copiedCount; ++i) {
        const size_t end = bounds != m_fieldEnds.cend()
            ? size_t((*bounds)[size_t(i)])
            : size_t(static_cast<const char *>(std::memchr(text + begin, separator.unicode(), textEnd - begin)) - text);
        if (holds(begin, end))
            return true;
        begin = end + 1;
    }
    return false;
}

bool Index::storeHolds(size_t row, QByteArrayView needle, quint8 copiedFields) const
{
    // Field by field: the stored texts lie side by side with nothing between them.
    const EntryStore::RowTexts texts = m_entries.rowTexts(qsizetype(row));
    for (int i = 0; i + 1 < searchedFields; ++i) {
        if (!(copiedFields & (1U << i)) && foldedHolds(texts.utf8(storedSearchFields[i]), needle))
            return true;
    }
    return false;
}

void Index::matchRows(QByteArrayView needle, bool byField, const std::vector<bool> *within, size_t first,
                      size_t last, std::vector<bool> &hits, const std::atomic<bool> *stop) const
{
    size_t copy = size_t(std::lower_bound(m_copied.begin(), m_copied.end(), qint32(first)) - m_copied.begin());
    for (size_t row = first; row < last; ++row) {
        if ((row - first) % rowsBetweenStops == 0 && stopped(stop))
            return;
        const bool isCopy = copy < m_copied.size() && size_t(m_copied[copy]) == row;
        if (!within || (*within)[row]) {
            hits[row] = isCopy ? storeHolds(row, needle, m_copiedFields[copy]) || copyHolds(copy, needle, byField)
                               : storeHolds(row, needle, 0);
        }
        if (isCopy)
            ++copy;
    }
}

std::vector<bool> Index::matching(const QString &lowerQuery, const std::vector<bool> *within,
                                  const std::atomic<bool> *stop) const
{
    const size_t rows = size_t(size());
    std::vector<bool> hits(rows);
    if (rows == 0)
        return hits;
    const bool byField = lowerQuery.contains(separator) || lowerQuery.contains(QLatin1Char(rowEnd));
    const QByteArray needle = lowerQuery.toUtf8();
    const int threads = int(std::min<size_t>(std::min(QThread::idealThreadCount(), maxSearchThreads), rows / rowsPerThread));
    if (threads <= 1) {
        matchRows(needle, byField, within, 0, rows, hits, stop);
        return hits;
    }
    // Each thread writes whole words of the answer: its rows start at a multiple of 64.
    const size_t share = ((rows + size_t(threads) - 1) / size_t(threads) + 63) / 64 * 64;
    std::vector<std::thread> workers;
    for (size_t first = share; first < rows; first += share) {
        const size_t last = std::min(rows, first + share);
        try {
            workers.emplace_back([&, first, last] { matchRows(needle, byField, within, first, last, hits, stop); });
        } catch (const std::system_error &) {
            matchRows(needle, byField, within, first, last, hits, stop); // no thread to spare: done here
        }
    }
    matchRows(needle, byField, within, 0, std::min(rows, share), hits, stop);
    for (std::thread &worker : workers)
        worker.join();
    return hits;
}

namespace {

// A date number's fields apart.
struct DateFields
{
    qint64 year;
    int month, day, hour, minute;
};

DateFields fieldsOf(qint64 number)
{
    return {number / 100000000, int(number / 1000000 % 100), int(number / 10000 % 100), int(number / 100 % 100),
            int(number % 100)};
}

// A date as minutes from the start of `firstYear`, in years of 13 months of 32 days of 24 hours:
// while every field stays within those, it orders as the date number does, in 4 bytes.
constexpr qint64 kKeyMinutesPerYear = 13 * 32 * 24 * 60;
constexpr qint64 kKeyYears = (qint64(1) << 32) / kKeyMinutesPerYear;

bool fitsDateKey(const DateFields &date)
{
    return date.month <= 12 && date.day <= 31 && date.hour <= 23 && date.minute <= 59;
}

quint32 dateKeyOf(const DateFields &date, qint64 firstYear)
{
    return quint32((((date.year - firstYear) * 13 + date.month) * 32 + date.day) * 24 * 60 + date.hour * 60
                   + date.minute);
}

template <typename Number>
SortOrder sortOrderOfNumbers(const std::vector<Number> &numbers)
{
    // A log is written as its rows come, and its entries are newest first: their dates seldom
    // rise. Then the order is the rows from the last, each run of equal dates in the entries' own
    // order, without a sort (at a million rows the sort was most of the date order's time).
    if (std::is_sorted(numbers.crbegin(), numbers.crend())) {
        SortOrder sorted;
        sorted.rows.reserve(numbers.size());
        sorted.sameAsBefore.resize(numbers.size());
        for (size_t end = numbers.size(); end > 0;) {
            size_t begin = end - 1;
            while (begin > 0 && numbers[begin - 1] == numbers[end - 1])
                --begin;
            for (size_t row = begin; row < end; ++row) {
                sorted.sameAsBefore[sorted.rows.size()] = row != begin;
                sorted.rows.push_back(qint32(row));
            }
            end = begin;
        }
        return sorted;
    }
    return sortOrderOf(qsizetype(numbers.size()), [&numbers](qsizetype a, qsizetype b) {
        const Number x = numbers[size_t(a)];
        const Number y = numbers[size_t(b)];
        return x < y ? -1 : (x > y ? 1 : 0);
    });
}

} // namespace

SortOrder dateOrder(const EntryStore &entries)
{
    const size_t count = size_t(entries.size());
    const auto numberAt = [&entries](qsizetype i) { return dateNumber(entries.utf8(i, EntryStore::Field::Date)); };
    // Each date is read once, into 4 bytes: a million dates in 8 bytes each stood beside the other
    // orders while the list was prepared. The keys count years from far enough before the first
    // row's that every year of the log fits them; a log that does not is read again in 8 bytes.
    std::vector<quint32> keys;
    keys.reserve(count);
    bool compact = true;
    qint64 firstYear = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        entries.prefetch(i + EntryStore::prefetchAhead, EntryStore::Field::Date);
        const std::optional<qint64> number = numberAt(i);
        if (!number) {
            // A date in another form: every date is compared as text.
            keys = {};
            QStringList dates;
            dates.reserve(entries.size());
            for (qsizetype row = 0; row < entries.size(); ++row)
                dates.append(entries.text(row, EntryStore::Field::Date));
            return sortOrderOf(entries.size(), [&dates](qsizetype a, qsizetype b) {
                return QString::compare(dates.at(a), dates.at(b));
            });
        }
        if (!compact)
            continue; // only whether every date has the form of a number is still asked
        const DateFields date = fieldsOf(*number);
        if (i == 0)
            firstYear = date.year - kKeyYears / 2;
        compact = fitsDateKey(date) && date.year >= firstYear && date.year - firstYear < kKeyYears;
        keys.push_back(compact ? dateKeyOf(date, firstYear) : 0);
    }
    if (compact)
        return sortOrderOfNumbers(keys);
    keys = {};
    std::vector<qint64> numbers;
    numbers.reserve(count);
    for (qsizetype i = 0; i < entries.size(); ++i)
        numbers.push_back(*numberAt(i));
    return sortOrderOfNumbers(numbers);
}

namespace {

// Hands `take` the positions of `sorted` ascending, or descending with equal texts in the entries'
// own order: a merged or restored log is not in date order, and the log's order is the one left
// to go by.
template <typename Take>
void forEachInOrder(const SortOrder &sorted, bool ascending, const Take &take)
{
    if (ascending) {
        for (const qint32 row : sorted.rows)
            take(row);
        return;
    }
    // Descending: the runs of equal texts from the last, each run in its own order.
    for (size_t end = sorted.rows.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && sorted.sameAsBefore[begin])
            --begin;
        for (size_t i = begin; i < end; ++i)
            take(sorted.rows[i]);
        end = begin;
    }
}

} // namespace

QList<qint32> allInOrder(const SortOrder &sorted, bool ascending)
{
    QList<qint32> rows;
    rows.reserve(qsizetype(sorted.rows.size()));
    forEachInOrder(sorted, ascending, [&rows](qint32 row) { rows.append(row); });
    return rows;
}

QList<qint32> filtered(const EntryStore &entries, const Index &index, const Query &query)
{
    QList<qint32> rows;
    filtered(entries, index, query, rows);
    return rows;
}

namespace {

template <typename Position>
bool filteredInto(const EntryStore &entries, const Index &index, const Query &query, QList<Position> &rows,
                  const std::vector<bool> *givenHits, const std::atomic<bool> *stop)
{
    // The orders are of 4-byte positions: so are the rows an index answers.
    Q_ASSERT(entries.size() <= std::numeric_limits<qint32>::max());
    const QString lowerQuery = query.searchText.toLower();
    std::vector<bool> ownHits;
    if (!lowerQuery.isEmpty() && !givenHits)
        ownHits = index.matching(lowerQuery, nullptr, stop);
    if (stopped(stop))
        return false;
    const std::vector<bool> &hits = givenHits ? *givenHits : ownHits;
    const auto shown = [&](qsizetype row) {
        if (!lowerQuery.isEmpty() && !hits[size_t(row)])
            return false;
        if (!query.platformFilter.isEmpty() && index.displayPlatform(row) != query.platformFilter)
            return false;
        if (query.sourceFilter) {
            const QString videoId = entries.text(row, EntryStore::Field::VideoId);
            if (!query.sourceFilter->videoIds.contains(videoId)
                && !query.sourceFilter->filenames.contains(entries.text(row, EntryStore::Field::Filename)))
                return false;
        }
        return true;
    };
    // Written in place, the room made once: at 100,000 rows appending one by one costs more
    // than the filtering.
    rows.resize(entries.size());
    Position *const out = rows.data();
    qsizetype count = 0;
    size_t seen = 0;
    bool halted = false;
    const auto keep = [&](qsizetype row) {
        if (++seen % rowsBetweenStops == 0 && stopped(stop))
            halted = true;
        if (!halted && shown(row))
            out[count++] = Position(row);
    };
    // Equal texts keep the entries' own order both ways.
    if (index.size() == entries.size() && !entries.isEmpty()) {
        // Sorted once per load: a keystroke or a header click is one pass over the rows.
        const SortOrder &order = index.sortOrder(query.sortColumn);
        if (stopped(stop))
            return false;
        forEachInOrder(order, query.ascending, keep);
        rows.resize(count);
        return !halted;
    }
    // Without the index (until the first one arrives for these entries): sorted here.
    for (qsizetype row = 0; row < entries.size(); ++row)
        keep(row);
    rows.resize(count);
    if (halted)
        return false;
    if (rows.isEmpty())
        return true;
    const std::vector<qint32> ranks = ranksOf(sortOrderOf(caseInsensitiveCollator(), entries, query.sortColumn));
    const bool ascending = query.ascending;
    std::stable_sort(rows.begin(), rows.end(), [&ranks, ascending](Position a, Position b) {
        return ascending ? ranks[size_t(a)] < ranks[size_t(b)] : ranks[size_t(b)] < ranks[size_t(a)];
    });
    return true;
}

} // namespace

bool filtered(const EntryStore &entries, const Index &index, const Query &query, QList<qint32> &rows,
              const std::vector<bool> *hits, const std::atomic<bool> *stop)
{
    return filteredInto(entries, index, query, rows, hits, stop);
}

bool filtered(const EntryStore &entries, const Index &index, const Query &query, QList<qsizetype> &rows,
              const std::vector<bool> *hits, const std::atomic<bool> *stop)
{
    return filteredInto(entries, index, query, rows, hits, stop);
}

} // namespace HistoryFilter
