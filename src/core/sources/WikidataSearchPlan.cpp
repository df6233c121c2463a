/*
 * Works out from one title and category what the stages of the filtered search will ask. make
 * fills the trimmed, cleaned and split forms first, and the other methods only read them, so they
 * can be called in any order. The full-text queries go from exact to loose, and that order
 * matters, since CandidateList keeps an id at the place where it first arrived. wordVoteWinners
 * turns vote counts back into an ordered id list.
 */
#include "core/sources/WikidataSearchPlan.h"

#include "core/sources/WikidataEntity.h"
#include "core/sources/WikidataWords.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qsizetype kFewFullTextHits = 12;
constexpr qsizetype kMostLabelForms = 6;
constexpr qsizetype kMostVoteWords = 5;

QString inlabelPhrase(const QString &text)
{
    return QStringLiteral("inlabel:\"") + text + QLatin1Char('"');
}

// The words "star" and "ship" with the suffix "*" give inlabel:star* AND inlabel:ship*.
QString inlabelTerms(const QStringList &words, const QString &suffix)
{
    QStringList terms;
    for (const QString &word : words)
        terms.append(QStringLiteral("inlabel:") + word + suffix);
    return terms.join(QStringLiteral(" AND "));
}

bool containsLowered(const QStringList &forms, const QString &form)
{
    const QString lowered = form.toLower();
    return std::any_of(forms.cbegin(), forms.cend(),
                       [&](const QString &earlier) { return earlier.toLower() == lowered; });
}

} // namespace

// " Semi-Final: 2 " is trimmed to "Semi-Final: 2", cleaned to "Semi Final 2" and split into three
// words. A title with no ASCII letter or digit leaves the cleaned text and the words empty, which
// the methods below allow for.
WikidataSearchPlan WikidataSearchPlan::make(const QString &query, SourceCategory category)
{
    static const QRegularExpression outsideWords(QStringLiteral("[^A-Za-z0-9]+"));
    WikidataSearchPlan plan;
    plan.category = category;
    plan.trimmedQuery = WikidataWords::trimmedBlanks(query);
    plan.cleanedQuery = QString(plan.trimmedQuery).replace(outsideWords, QStringLiteral(" ")).trimmed();
    plan.words = plan.cleanedQuery.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    plan.pageSize = plan.isMusic() ? 50 : 20;
    return plan;
}

QStringList WikidataSearchPlan::fullTextQueries() const
{
    // A quote typed in the title would end the phrase early.
    const QString unquoted = QString(trimmedQuery).remove(QLatin1Char('"'));
    QStringList queries{inlabelPhrase(unquoted)};
    if (!cleanedQuery.isEmpty() && cleanedQuery.toLower() != unquoted.toLower())
        queries.append(inlabelPhrase(cleanedQuery));
    if (words.size() >= 2) {
        queries.append(inlabelTerms(words, {}));
        queries.append(inlabelTerms(words, QStringLiteral("*")));
    }
    return queries;
}

bool WikidataSearchPlan::wantsLabelSearch(qsizetype candidateCount) const
{
    return candidateCount < kFewFullTextHits || isMusic() || category == SourceCategory::TV;
}

QStringList WikidataSearchPlan::labelSearchForms() const
{
    QStringList candidates{trimmedQuery};
    if (!cleanedQuery.isEmpty() && cleanedQuery != trimmedQuery)
        candidates.append(cleanedQuery);
    // For "One Two Three Four" these add "One Two", "Three Four" and "One Two Three". With just
    // two words both pairs equal the cleaned title, and the loop below drops them.
    if ((isMusic() || category == SourceCategory::TV) && words.size() >= 2) {
        candidates.append(words.mid(0, 2).join(QLatin1Char(' ')));
        candidates.append(words.mid(words.size() - 2).join(QLatin1Char(' ')));
        if (words.size() >= 3)
            candidates.append(words.mid(0, 3).join(QLatin1Char(' ')));
    }
    QStringList forms;
    for (const QString &form : candidates) {
        if (!form.toLower().isEmpty() && !containsLowered(forms, form))
            forms.append(form);
    }
    return forms.mid(0, kMostLabelForms);
}

QStringList WikidataSearchPlan::voteWords() const
{
    if (!isMusic())
        return {};
    QStringList kept;
    for (const QString &word : words) {
        const QString lowered = word.toLower();
        if (lowered.size() >= 2 && !WikidataWords::stopWords().contains(lowered))
            kept.append(lowered);
    }
    // An item wins with two votes, and one word's search normally lists an item once, so a single
    // word could not decide anything.
    if (kept.size() < 2)
        return {};
    return kept.mid(0, kMostVoteWords);
}

// "One Two Three" gives "One Two", "Two Three" and "One"; with two words, the first word would
// come twice and is kept once.
QStringList WikidataSearchPlan::rescueForms() const
{
    if (!isMusic() || words.isEmpty())
        return {};
    QStringList candidates;
    if (words.size() >= 2) {
        candidates.append(words.mid(0, words.size() - 1).join(QLatin1Char(' ')));
        candidates.append(words.mid(1).join(QLatin1Char(' ')));
    }
    candidates.append(words.first());
    QStringList forms;
    for (const QString &form : candidates) {
        if (!containsLowered(forms, form))
            forms.append(form);
    }
    return forms;
}

QStringList wordVoteWinners(const QHash<QString, int> &counts)
{
    QList<std::pair<QString, int>> winners;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() >= 2)
            winners.append({it.key(), it.value()});
    }
    // QHash has no fixed order, so the id breaks ties to make the result repeatable; as text,
    // "Q10" comes before "Q9".
    std::sort(winners.begin(), winners.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first;
    });
    QStringList ids;
    for (const auto &winner : winners)
        ids.append(winner.first);
    return ids;
}

// m_seen mirrors m_ids for a quick test, so both must change together.
void CandidateList::add(const QStringList &ids)
{
    for (const QString &id : ids) {
        if (!WikidataEntity::isItemId(id) || m_seen.contains(id))
            continue;
        m_seen.insert(id);
        m_ids.append(id);
    }
}
