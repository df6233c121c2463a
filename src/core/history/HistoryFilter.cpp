#include "HistoryFilter.h"

#include "attribution/AttributionFormatter.h"
#include "base/PlatformDetector.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace HistoryFilter {

namespace {

// Joins the fields of one entry; a query can only span two fields when it holds this character.
constexpr QChar separator(0x1F);
constexpr int searchedFields = 8;

QCollator caseInsensitiveCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

constexpr SortColumn textColumns[] = {SortColumn::Username, SortColumn::Title, SortColumn::Platform,
                                       SortColumn::Label};

// Case-folded first: some collation back ends (the C locale's among them) make keys that keep
// case whatever the collator was told.
QCollatorSortKey keyOf(const QCollator &collator, const QString &text)
{
    return collator.sortKey(text.toCaseFolded());
}

QString sortText(const HistoryEntry &entry, SortColumn column)
{
    switch (column) {
    case SortColumn::Date:
        return entry.date;
    case SortColumn::Username:
        return entry.username;
    case SortColumn::Title:
        return entry.title;
    case SortColumn::Platform:
        return entry.platform;
    case SortColumn::Label:
        return entry.projectTag;
    }
    return {};
}

// The place of each entry's text in `column` among all entries' texts, equal texts sharing one.
std::vector<int> ranksOf(const QCollator &collator, const QList<HistoryEntry> &entries, SortColumn column)
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(entries.size()));
    for (const HistoryEntry &entry : entries)
        keys.push_back(keyOf(collator, sortText(entry, column)));
    std::vector<qsizetype> order(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i)
        order[size_t(i)] = i;
    std::sort(order.begin(), order.end(),
              [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    std::vector<int> ranks(size_t(entries.size()));
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys[size_t(order[i - 1])].compare(keys[size_t(order[i])]) != 0)
            ++rank;
        ranks[size_t(order[i])] = rank;
    }
    return ranks;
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

QStringList allLabels(const QList<HistoryEntry> &entries)
{
    QSet<QString> seen;
    for (const HistoryEntry &entry : entries) {
        if (!entry.projectTag.isEmpty())
            seen.insert(entry.projectTag);
    }
    QStringList labels(seen.begin(), seen.end());
    std::sort(labels.begin(), labels.end());
    return labels;
}

QStringList allPlatforms(const QList<HistoryEntry> &entries)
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

QString selectionSummary(const QList<HistoryEntry> &entries, const QSet<QUuid> &checked)
{
    qsizetype count = 0;
    for (const HistoryEntry &entry : entries)
        count += checked.contains(entry.id) ? 1 : 0;
    if (count == 0)
        return {};
    return QString::number(count) + QStringLiteral(" selected");
}

Index::Index(const QList<HistoryEntry> &entries, const SourceSnapshot &sources)
{
    m_haystacks.reserve(entries.size());
    m_fields.reserve(entries.size() * searchedFields);
    m_platforms.reserve(entries.size());
    const QCollator collator = caseInsensitiveCollator();
    m_sortRanks.reserve(std::size(textColumns));
    for (const SortColumn column : textColumns)
        m_sortRanks.push_back(ranksOf(collator, entries, column));
    for (const HistoryEntry &entry : entries) {
        const QString fields[searchedFields] = {entry.username.toLower(), entry.title.toLower(),
                                                entry.platform.toLower(), entry.date.toLower(),
                                                entry.displayName.toLower(), entry.projectTag.toLower(),
                                                entry.url.toLower(),
                                                originalSourceSearchText(entry, sources).toLower()};
        QString haystack;
        for (const QString &field : fields) {
            haystack += field;
            haystack += separator;
            m_fields.append(field);
        }
        m_haystacks.append(haystack);
        m_platforms.append(HistoryFilter::displayPlatform(entry));
    }
}

int Index::sortRank(SortColumn column, qsizetype row) const
{
    const auto at = std::find(std::begin(textColumns), std::end(textColumns), column);
    return m_sortRanks.at(size_t(at - std::begin(textColumns))).at(size_t(row));
}

bool Index::matches(qsizetype row, const QStringMatcher &lowerQuery) const
{
    if (!lowerQuery.pattern().contains(separator))
        return lowerQuery.indexIn(m_haystacks.at(row)) >= 0;
    for (int i = 0; i < searchedFields; ++i) {
        if (lowerQuery.indexIn(m_fields.at(row * searchedFields + i)) >= 0)
            return true;
    }
    return false;
}

QList<qsizetype> filtered(const QList<HistoryEntry> &entries, const Index &index, const Query &query)
{
    const QString lowerQuery = query.searchText.toLower();
    // Prepared once per pass: the substring search then costs no set-up per row.
    const QStringMatcher matcher(lowerQuery);
    QList<qsizetype> rows;
    rows.reserve(entries.size());
    for (qsizetype row = 0; row < entries.size(); ++row) {
        if (!lowerQuery.isEmpty() && !index.matches(row, matcher))
            continue;
        if (!query.platformFilter.isEmpty() && index.displayPlatform(row) != query.platformFilter)
            continue;
        if (query.sourceFilter) {
            const HistoryEntry &entry = entries.at(row);
            if (!query.sourceFilter->videoIds.contains(entry.videoId)
                && !query.sourceFilter->filenames.contains(entry.filename))
                continue;
        }
        rows.append(row);
    }
    const bool ascending = query.ascending;
    if (query.sortColumn == SortColumn::Date) {
        // By the dates both ways, not by the log's order: a merged or restored log is not in date
        // order. Equal dates keep the loader's order.
        std::stable_sort(rows.begin(), rows.end(), [&entries, ascending](qsizetype a, qsizetype b) {
            return ascending ? entries.at(a).date < entries.at(b).date : entries.at(b).date < entries.at(a).date;
        });
        return rows;
    }
    // Places collated once per load when the index has them; without it, collated here.
    std::vector<int> fallbackRanks;
    if (index.size() != entries.size())
        fallbackRanks = ranksOf(caseInsensitiveCollator(), entries, query.sortColumn);
    const SortColumn column = query.sortColumn;
    const auto rankOf = [&](qsizetype row) {
        return fallbackRanks.empty() ? index.sortRank(column, row) : fallbackRanks[size_t(row)];
    };
    std::vector<std::pair<int, qsizetype>> ranked;
    ranked.reserve(size_t(rows.size()));
    for (qsizetype row : rows)
        ranked.emplace_back(rankOf(row), row);
    std::stable_sort(ranked.begin(), ranked.end(), [ascending](const auto &a, const auto &b) {
        return ascending ? a.first < b.first : b.first < a.first;
    });
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i] = ranked[size_t(i)].second;
    return rows;
}

} // namespace HistoryFilter
