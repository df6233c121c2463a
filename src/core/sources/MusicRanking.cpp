/*
 * Scores search results against a typed title and returns the matching ones, best first. The
 * constructor reduces the query to a normalized string and a list of tokens, and the scoring and
 * matching methods compare normalized labels with these. Ranking scores and sorts every result it
 * keeps first, then drops albums and labels that do not match, and finally chooses between
 * track-like results and the wider list.
 */
#include "core/sources/MusicRanking.h"

#include "core/sources/WikidataWords.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

const QStringList kAlbumWords{QStringLiteral("album"), QStringLiteral("extended play"),
                              QStringLiteral("mixtape")};

// Each earns its points on its own: "soundtrack" also holds "track".
const std::pair<const char *, int> kDescriptionPoints[] = {
    {"song", 42}, {"single", 38}, {"track", 34}, {"recording", 30}, {"soundtrack", 28},
};

// A description earns these points once, however many of the words it holds.
const QStringList kSpokenWords{
    QStringLiteral("podcast"),   QStringLiteral("spoken word"), QStringLiteral("comedy"),
    QStringLiteral("audiobook"), QStringLiteral("audio drama"), QStringLiteral("interview"),
    QStringLiteral("lecture"),   QStringLiteral("speech"),
};

const QStringList kOffTopicWords{QStringLiteral("emperor"), QStringLiteral("dynasty"),
                                 QStringLiteral("article"), QStringLiteral("journal"),
                                 QStringLiteral("village")};

// Counts grapheme clusters, so a letter with a combining accent is one character, where size()
// would count each UTF-16 unit.
qsizetype perceivedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

MusicRanking::MusicRanking(const QString &query) : m_normalizedQuery(normalizedLabel(query.trimmed()))
{
    const QStringList all = m_normalizedQuery.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : all) {
        if (!WikidataWords::stopWords().contains(word))
            m_tokens.append(word);
    }
    // Without this a title made only of stop words would have no tokens, and isTokenMatch would
    // accept every label.
    if (m_tokens.isEmpty())
        m_tokens = all;
}

// "Don't Stop!" becomes "don t stop". Letters outside a-z are separators too, so a title wholly in
// another script becomes empty; as a query it then has no tokens and filters nothing by label.
QString MusicRanking::normalizedLabel(const QString &text)
{
    static const QRegularExpression outsideWords(QStringLiteral("[^a-z0-9]+"));
    return text.toLower().replace(outsideWords, QStringLiteral(" ")).trimmed();
}

bool MusicRanking::isAlbumLike(const QString &description)
{
    return WikidataWords::containsAny(description.toLower(), kAlbumWords);
}

bool MusicRanking::isTrackLike(const QString &description)
{
    const QString lowered = description.toLower();
    return !WikidataWords::containsAny(lowered, WikidataWords::listPageWords())
        && WikidataWords::containsAny(lowered, WikidataWords::trackWords());
}

int MusicRanking::titleTokenHits(const QString &label) const
{
    const QString normalized = normalizedLabel(label);
    if (m_tokens.isEmpty() || normalized.isEmpty())
        return 0;
    // This is a substring test, not a word test: the token "art" also hits "party".
    return int(std::count_if(m_tokens.cbegin(), m_tokens.cend(),
                             [&](const QString &token) { return normalized.contains(token); }));
}

bool MusicRanking::isTokenMatch(const QString &label) const
{
    switch (m_tokens.size()) {
    case 0:
        return true;
    case 1:
        return titleTokenHits(label) >= 1;
    case 2:
        // The query blue moon accepts "Blue Moon (live)" but not "Once in a Blue Moon". The
        // comparison uses the full normalized query, including stop words that are not among the
        // tokens.
        return normalizedLabel(label).startsWith(m_normalizedQuery);
    default:
        return titleTokenHits(label) == m_tokens.size();
    }
}

// For the query blue moon, a "Blue Moon" described as "1934 song" gets 90 for equality, 48 for
// containment, 2 * 14 = 28 for its tokens and 42 for "song", 208 in all. The sum has no lower
// bound and may be negative.
int MusicRanking::score(const WikidataSearchResult &result) const
{
    int points = 0;
    if (!m_normalizedQuery.isEmpty()) {
        const QString label = normalizedLabel(result.label);
        if (label == m_normalizedQuery)
            points += 90;
        if (label.contains(m_normalizedQuery))
            points += 48;
        // The cap is reached at four tokens, so long queries do not outweigh the other points:
        // five hits would be 70 but count as 56.
        points += std::min(titleTokenHits(result.label) * 14, 56);
    }
    const QString description = result.description.toLower();
    for (const auto &[word, value] : kDescriptionPoints) {
        if (description.contains(QLatin1String(word)))
            points += value;
    }
    if (WikidataWords::containsAny(description, kSpokenWords))
        points += 30;
    if (isAlbumLike(description))
        points -= 28;
    if (description.contains(QLatin1String("studio album")))
        points -= 14;
    if (WikidataWords::containsAny(description, kOffTopicWords))
        points -= 80;
    return points;
}

QList<WikidataSearchResult> MusicRanking::rank(const QList<WikidataSearchResult> &results) const
{
    struct Scored
    {
        WikidataSearchResult result;
        int score;
        qsizetype length;
    };
    QList<Scored> scored;
    // Applies to short queries only: an item labelled exactly like the query and described as a
    // "single by" someone is left out before scoring.
    const bool filterSingles = m_tokens.size() <= 2 && !m_normalizedQuery.isEmpty();
    for (const WikidataSearchResult &result : results) {
        if (filterSingles && normalizedLabel(result.label) == m_normalizedQuery
            && result.description.toLower().contains(QLatin1String("single by")))
            continue;
        // Score and length are computed once per result, so the sort does not repeat the text work
        // at each comparison.
        scored.append({result, score(result), perceivedLength(result.label)});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.length < b.length;
    });

    // Both lists are filled in sorted order, and every entry of tracks is also in loose, so the
    // choice at the end changes which results are returned but not their order.
    QList<WikidataSearchResult> tracks;
    QList<WikidataSearchResult> loose;
    for (const Scored &entry : scored) {
        const WikidataSearchResult &result = entry.result;
        if (isAlbumLike(result.description) || !isTokenMatch(result.label))
            continue;
        loose.append(result);
        if (isTrackLike(result.description))
            tracks.append(result);
    }
    return tracks.isEmpty() ? loose : tracks;
}

QList<WikidataSearchResult> rankMusicResults(const QList<WikidataSearchResult> &results,
                                             const QString &query)
{
    return MusicRanking(query).rank(results);
}
