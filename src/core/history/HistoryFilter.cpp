#include "core/history/HistoryFilter.h"

#include "core/attribution/AttributionFormatter.h"
#include "core/base/PlatformDetector.h"

#include <QCollator>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <system_error>
#include <thread>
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

// The entries in ascending order of one column, equal texts in the entries' own order, and the
// place of each entry's text among all entries' texts, equal texts sharing one. `compare` orders
// two positions like a three-way comparison of their texts.
template <typename Compare>
SortOrder sortOrderOf(qsizetype count, const Compare &compare)
{
    SortOrder sorted;
    sorted.rows.resize(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        sorted.rows[size_t(i)] = i;
    std::sort(sorted.rows.begin(), sorted.rows.end(), [&compare](qsizetype a, qsizetype b) {
        const int order = compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    sorted.ranks.resize(size_t(count));
    int rank = 0;
    for (size_t i = 0; i < sorted.rows.size(); ++i) {
        if (i > 0 && compare(sorted.rows[i - 1], sorted.rows[i]) != 0)
            ++rank;
        sorted.ranks[size_t(sorted.rows[i])] = rank;
    }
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
        // Titles rarely repeat: a key per entry.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(entries.size()));
        for (qsizetype i = 0; i < entries.size(); ++i)
            keys.push_back(keyOf(collator, entries.text(i, sortField(column))));
        return sortOrderOf(entries.size(),
                           [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]); });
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
    const std::vector<int> textRanks =
        sortOrderOf(texts.size(), [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]); })
            .ranks;
    SortOrder sorted;
    sorted.ranks.resize(count);
    for (size_t i = 0; i < count; ++i)
        sorted.ranks[i] = textRanks[size_t(textOf[i])];
    // In order of rank, each rank's entries in their own order.
    const int rankCount = textRanks.empty() ? 0 : *std::max_element(textRanks.begin(), textRanks.end()) + 1;
    std::vector<size_t> next(size_t(rankCount) + 1, 0);
    for (const int rank : sorted.ranks)
        ++next[size_t(rank) + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    sorted.rows.resize(count);
    for (size_t i = 0; i < count; ++i)
        sorted.rows[next[size_t(sorted.ranks[i])]++] = qsizetype(i);
    return sorted;
}

} // namespace

std::optional<OriginalSource> sourceFor(const HistoryEntry &entry, const SourceSnapshot &sources)
{
    if (auto it = sources.constFind(entry.videoId); it != sources.constEnd())
        return it.value();
    if (auto it = sources.constFind(QStringLiteral("filename::") + entry.filename); it != sources.constEnd())
        return it.value();
    if (auto it = sources.constFind(entry.filename); it != sources.constEnd())
        return it.value();
    return std::nullopt;
}

QString displayPlatform(const HistoryEntry &entry)
{
    if (auto brand = PlatformDetector::brandNameFromURL(entry.url))
        return *brand;
    if (auto brand = PlatformDetector::brandName(entry.platform))
        return *brand;
    return entry.platform;
}

QStringList allLabels(const EntryStore &entries)
{
    QSet<QByteArrayView> seenText;
    QSet<QString> seen;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArrayView label = entries.utf8(i, EntryStore::Field::ProjectTag);
        if (!label.isEmpty() && !seenText.contains(label)) {
            seenText.insert(label);
            seen.insert(EntryStore::decoded(label));
        }
    }
    QStringList labels(seen.begin(), seen.end());
    std::sort(labels.begin(), labels.end());
    return labels;
}

QStringList allPlatforms(const EntryStore &entries)
{
    QSet<QString> seen;
    for (const HistoryEntry &entry : entries) {
        QString name = displayPlatform(entry);
        if (!name.isEmpty())
            seen.insert(name);
    }
    QStringList platforms(seen.begin(), seen.end());
    const QCollator collator = caseInsensitiveCollator();
    std::stable_sort(platforms.begin(), platforms.end(),
              [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return platforms;
}

QString originalSourceSearchText(const HistoryEntry &entry, const SourceSnapshot &sources)
{
    const std::optional<OriginalSource> source = sourceFor(entry, sources);
    if (!source)
        return {};
    QStringList parts{source->title};
    for (const std::optional<QString> *field : {&source->year, &source->director, &source->studio,
                                                &source->developer, &source->platform, &source->outlet,
                                                &source->provider, &source->notes}) {
        if (*field)
            parts.append(**field);
    }
    return parts.join(QLatin1Char(' '));
}

QString originalSourceLine(const HistoryEntry &entry, const SourceSnapshot &sources)
{
    const std::optional<OriginalSource> source = sourceFor(entry, sources);
    if (!source)
        return {};
    const auto type = AttributionFormatter::formatType(source->sourceType);
    const QString line = AttributionFormatter::apply(AttributionFormatter::formatString(type),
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

QString selectionSummary(const EntryStore &entries, const QSet<QUuid> &checked)
{
    if (checked.isEmpty())
        return {}; // every change of the shown rows asks, over every entry
    qsizetype count = 0;
    for (qsizetype i = 0; i < entries.size(); ++i)
        count += checked.contains(entries.id(i)) ? 1 : 0;
    if (count == 0)
        return {};
    return QString::number(count) + QStringLiteral(" selected");
}

Index::Index(const EntryStore &entries, const SourceSnapshot &sources)
{
    m_rowStarts.reserve(size_t(entries.size()));
    m_platformOf.reserve(size_t(entries.size()));
    m_text.reserve(entries.size() * 160);
    const QCollator collator = caseInsensitiveCollator();
    m_sortOrders.reserve(std::size(sortColumns));
    for (const SortColumn column : sortColumns)
        m_sortOrders.push_back(sortOrderOf(collator, entries, column));
    QHash<QString, quint32> platformPlaces;
    for (const HistoryEntry &entry : entries) {
        const QString fields[searchedFields] = {entry.username.toLower(), entry.title.toLower(),
                                                entry.platform.toLower(), entry.date.toLower(),
                                                entry.displayName.toLower(), entry.projectTag.toLower(),
                                                entry.url.toLower(),
                                                originalSourceSearchText(entry, sources).toLower()};
        const qsizetype start = m_text.size();
        m_rowStarts.push_back(start);
        std::array<qsizetype, searchedFields> ends{};
        for (int i = 0; i < searchedFields; ++i) {
            m_text += fields[i].toUtf8();
            ends[size_t(i)] = m_text.size();
            m_text += char(separator.unicode());
        }
        m_text += rowEnd;
        const auto marks = std::count_if(m_text.cbegin() + start, m_text.cend(),
                                         [](char c) { return c == char(separator.unicode()) || c == rowEnd; });
        if (marks != searchedFields + 1)
            m_fieldEnds.insert(qsizetype(m_rowStarts.size()) - 1, ends);

        const QString platform = HistoryFilter::displayPlatform(entry);
        auto place = platformPlaces.constFind(platform);
        if (place == platformPlaces.cend()) {
            place = platformPlaces.insert(platform, quint32(m_platformNames.size()));
            m_platformNames.append(platform);
        }
        m_platformOf.push_back(*place);
    }
    // The room reserved for a longer text than the rows gave is let go of.
    m_text.squeeze();
}

const SortOrder &Index::sortOrder(SortColumn column) const
{
    const auto at = std::find(std::begin(sortColumns), std::end(sortColumns), column);
    return m_sortOrders.at(size_t(at - std::begin(sortColumns)));
}

size_t Index::rowEndsAt(size_t row) const
{
    return row + 1 < m_rowStarts.size() ? size_t(m_rowStarts[row + 1]) : size_t(m_text.size());
}

void Index::matchRows(QByteArrayView needle, bool byField, const std::vector<bool> *within, size_t first,
                      size_t last, std::vector<bool> &hits) const
{
    const char *const text = m_text.constData();
    const auto holds = [&](size_t begin, size_t end) {
        return ::memmem(text + begin, end - begin, needle.data(), size_t(needle.size())) != nullptr;
    };
    if (byField) {
        // The query holds a separator or a row end: each field on its own.
        for (size_t row = first; row < last; ++row) {
            if (within && !(*within)[row])
                continue;
            const auto bounds = m_fieldEnds.constFind(qsizetype(row));
            size_t begin = size_t(m_rowStarts[row]);
            for (int i = 0; i < searchedFields && !hits[row]; ++i) {
                const size_t end = bounds != m_fieldEnds.cend()
                    ? size_t((*bounds)[size_t(i)])
                    : size_t(static_cast<const char *>(std::memchr(text + begin, separator.unicode(), rowEndsAt(row) - begin))
                             - text);
                hits[row] = holds(begin, end);
                begin = end + 1;
            }
        }
        return;
    }
    // In UTF-8 a byte match is a match of whole characters, and without a separator in the query
    // it lies inside one field.
    if (within) {
        // A longer query than the last: only the rows that one kept can hold it.
        for (size_t row = first; row < last; ++row) {
            if ((*within)[row])
                hits[row] = holds(size_t(m_rowStarts[row]), rowEndsAt(row));
        }
        return;
    }
    // One search through the rows' text at once; after a hit it goes on at the next row, and the
    // rows are followed forward with it.
    size_t from = size_t(m_rowStarts[first]);
    const size_t end = rowEndsAt(last - 1);
    size_t row = first;
    while (from < end) {
        const void *found = ::memmem(text + from, end - from, needle.data(), size_t(needle.size()));
        if (!found)
            break;
        const size_t at = size_t(static_cast<const char *>(found) - text);
        while (rowEndsAt(row) <= at)
            ++row;
        hits[row] = true;
        from = rowEndsAt(row);
    }
}

std::vector<bool> Index::matching(const QString &lowerQuery, const std::vector<bool> *within) const
{
    const size_t rows = m_rowStarts.size();
    std::vector<bool> hits(rows);
    if (rows == 0)
        return hits;
    const bool byField = lowerQuery.contains(separator) || lowerQuery.contains(QLatin1Char(rowEnd));
    const QByteArray needle = lowerQuery.toUtf8();
    const int threads = int(std::min<size_t>(std::min(QThread::idealThreadCount(), maxSearchThreads), rows / rowsPerThread));
    if (threads <= 1) {
        matchRows(needle, byField, within, 0, rows, hits);
        return hits;
    }
    // Each thread writes whole words of the answer: its rows start at a multiple of 64.
    const size_t share = ((rows + size_t(threads) - 1) / size_t(threads) + 63) / 64 * 64;
    std::vector<std::thread> workers;
    for (size_t first = share; first < rows; first += share) {
        const size_t last = std::min(rows, first + share);
        try {
            workers.emplace_back([&, first, last] { matchRows(needle, byField, within, first, last, hits); });
        } catch (const std::system_error &) {
            matchRows(needle, byField, within, first, last, hits); // no thread to spare: done here
        }
    }
    matchRows(needle, byField, within, 0, std::min(rows, share), hits);
    for (std::thread &worker : workers)
        worker.join();
    return hits;
}

SortOrder dateOrder(const EntryStore &entries)
{
    const size_t count = size_t(entries.size());
    std::vector<qint64> numbers;
    numbers.reserve(count);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const std::optional<qint64> number = dateNumber(entries.utf8(i, EntryStore::Field::Date));
        if (!number) {
            // A date in another form: every date is compared as text.
            QStringList dates;
            dates.reserve(entries.size());
            for (qsizetype row = 0; row < entries.size(); ++row)
                dates.append(entries.text(row, EntryStore::Field::Date));
            return sortOrderOf(entries.size(), [&dates](qsizetype a, qsizetype b) {
                return QString::compare(dates.at(a), dates.at(b));
            });
        }
        numbers.push_back(*number);
    }
    return sortOrderOf(entries.size(), [&numbers](qsizetype a, qsizetype b) {
        const qint64 x = numbers[size_t(a)];
        const qint64 y = numbers[size_t(b)];
        return x < y ? -1 : (x > y ? 1 : 0);
    });
}

namespace {

// Hands `take` the positions of `sorted` ascending, or descending with equal texts in the entries'
// own order: a merged or restored log is not in date order, and the log's order is the one left
// to go by.
template <typename Take>
void forEachInOrder(const SortOrder &sorted, bool ascending, const Take &take)
{
    if (ascending) {
        for (const qsizetype row : sorted.rows)
            take(row);
        return;
    }
    // Descending: the runs of equal texts from the last, each run in its own order.
    for (size_t end = sorted.rows.size(); end > 0;) {
        const int rank = sorted.ranks[size_t(sorted.rows[end - 1])];
        size_t begin = end - 1;
        while (begin > 0 && sorted.ranks[size_t(sorted.rows[begin - 1])] == rank)
            --begin;
        for (size_t i = begin; i < end; ++i)
            take(sorted.rows[i]);
        end = begin;
    }
}

} // namespace

QList<qsizetype> allInOrder(const SortOrder &sorted, bool ascending)
{
    QList<qsizetype> rows;
    rows.reserve(qsizetype(sorted.rows.size()));
    forEachInOrder(sorted, ascending, [&rows](qsizetype row) { rows.append(row); });
    return rows;
}

QList<qsizetype> filtered(const EntryStore &entries, const Index &index, const Query &query)
{
    QList<qsizetype> rows;
    filtered(entries, index, query, rows);
    return rows;
}

void filtered(const EntryStore &entries, const Index &index, const Query &query, QList<qsizetype> &rows,
              const std::vector<bool> *givenHits)
{
    const QString lowerQuery = query.searchText.toLower();
    std::vector<bool> ownHits;
    if (!lowerQuery.isEmpty() && !givenHits)
        ownHits = index.matching(lowerQuery);
    const std::vector<bool> &hits = givenHits ? *givenHits : ownHits;
    const auto shown = [&](qsizetype row) {
        if (!lowerQuery.isEmpty() && !hits[size_t(row)])
            return false;
        if (!query.platformFilter.isEmpty() && index.displayPlatform(row) != query.platformFilter)
            return false;
        if (query.sourceFilter) {
            const HistoryEntry &entry = entries.at(row);
            if (!query.sourceFilter->videoIds.contains(entry.videoId)
                && !query.sourceFilter->filenames.contains(entry.filename))
                return false;
        }
        return true;
    };
    // Written in place, the room made once: at 100,000 rows appending one by one costs more
    // than the filtering.
    rows.resize(entries.size());
    qsizetype *const out = rows.data();
    qsizetype count = 0;
    const auto keep = [&](qsizetype row) {
        if (shown(row))
            out[count++] = row;
    };
    // Equal texts keep the entries' own order both ways.
    if (index.size() == entries.size() && !entries.isEmpty()) {
        // Sorted once per load: a keystroke or a header click is one pass over the rows.
        forEachInOrder(index.sortOrder(query.sortColumn), query.ascending, keep);
        rows.resize(count);
        return;
    }
    // Without the index (until the first one arrives for these entries): sorted here.
    for (qsizetype row = 0; row < entries.size(); ++row)
        keep(row);
    rows.resize(count);
    if (rows.isEmpty())
        return;
    const std::vector<int> ranks = sortOrderOf(caseInsensitiveCollator(), entries, query.sortColumn).ranks;
    const bool ascending = query.ascending;
    std::stable_sort(rows.begin(), rows.end(), [&ranks, ascending](qsizetype a, qsizetype b) {
        return ascending ? ranks[size_t(a)] < ranks[size_t(b)] : ranks[size_t(b)] < ranks[size_t(a)];
    });
}

} // namespace HistoryFilter
