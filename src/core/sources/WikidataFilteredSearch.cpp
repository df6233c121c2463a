// The filtered title search of WikidataService: candidates from full-text, label, vote and rescue
// searches, then one entity fetch and the pure filters of WikidataCandidateFilter.

#include "WikidataService.h"

#include "FutureSequence.h"
#include "MusicRanking.h"
#include "WikidataCandidateFilter.h"
#include "WikidataEntity.h"
#include "WikidataSearchPlan.h"
#include "base/ErrorLogger.h"

namespace {

// Three entity requests at the most.
constexpr qsizetype kMostCandidates = 120;
// Both the size of a music page and the offset of the second one, so the two pages join without
// gap or overlap: hits 1 to 50, then 51 to 100.
constexpr int kMusicPageSize = 50;

const QString kLogContext = QStringLiteral("WikidataService");

// Works on its own copy, so a list captured by a continuation stays as it was and can still be
// returned if a later request fails.
CandidateList withIds(CandidateList candidates, const QStringList &ids)
{
    candidates.add(ids);
    return candidates;
}

QStringList idsOf(const QList<WikidataSearchResult> &results)
{
    QStringList ids;
    for (const WikidataSearchResult &result : results)
        ids.append(result.id);
    return ids;
}

} // namespace

// Each stage takes the candidate list of the one before and returns a future, so every then is
// followed by unwrap before the next stage can read a plain list. The plan is held by shared
// pointer because the stages run after this lambda has returned. A blank title ends here without a
// request.
QFuture<QList<WikidataSearchResult>> WikidataService::searchFiltered(const QString &query,
                                                                     SourceCategory category)
{
    return onWorker([this, query, category] {
        const Plan plan = std::make_shared<const WikidataSearchPlan>(WikidataSearchPlan::make(query, category));
        if (plan->trimmedQuery.isEmpty())
            return readyFuture(QList<SearchResult>{});
        return fullTextStage(plan)
            .then(this, [this, plan](const CandidateList &found) { return labelStage(plan, found); })
            .unwrap()
            .then(this, [this, plan](const CandidateList &found) { return wordVoteStage(plan, found); })
            .unwrap()
            .then(this, [this, plan](const CandidateList &found) { return rescueStage(plan, found); })
            .unwrap()
            .then(this, [this, plan](const CandidateList &found) { return filterStage(plan, found); })
            .unwrap();
    });
}

// "Blue Moon" as music has three expressions (the phrase, both words, both words as prefixes) of
// two pages each, thus six searches. They run in order, and since an id keeps its first place,
// hits of the exact phrase stay ahead of looser ones.
QFuture<CandidateList> WikidataService::fullTextStage(const Plan &plan)
{
    // Only a failed first page fails the search; a failed second music page finds nothing.
    const auto fetchQuery = [this, plan](const QString &expression, CandidateList candidates) {
        QFuture<CandidateList> firstPage = cirrusSearchQids(expression, plan->pageSize, 0)
            .then([candidates](const QStringList &ids) { return withIds(candidates, ids); });
        if (!plan->isMusic())
            return firstPage;
        return firstPage
            .then(this, [this, expression](const CandidateList &found) {
                return cirrusSearchQids(expression, kMusicPageSize, kMusicPageSize)
                    .then([found](const QStringList &ids) { return withIds(found, ids); })
                    .onFailed([found] { return found; });
            })
            .unwrap();
    };
    return foldInOrder(this, plan->fullTextQueries(), CandidateList(), fetchQuery);
}

// A form whose search fails hands on the list it was given, so the other forms still count.
QFuture<CandidateList> WikidataService::searchForms(const QStringList &forms, int limit,
                                                    const CandidateList &candidates)
{
    return foldInOrder(this, forms, candidates, [this, limit](const QString &form, CandidateList found) {
        return search(form, limit)
            .then([found](const QList<SearchResult> &results) { return withIds(found, idsOf(results)); })
            .onFailed([found] { return found; });
    });
}

QFuture<CandidateList> WikidataService::labelStage(const Plan &plan, const CandidateList &candidates)
{
    if (!plan->wantsLabelSearch(candidates.size()))
        return readyFuture(candidates);
    return searchForms(plan->labelSearchForms(), plan->pageSize, candidates);
}

QFuture<CandidateList> WikidataService::wordVoteStage(const Plan &plan, const CandidateList &candidates)
{
    const QStringList words = plan->voteWords();
    if (words.isEmpty())
        return readyFuture(candidates);
    using Counts = QHash<QString, int>;
    // The counts travel through the fold; a word whose search fails adds no votes. An item listed
    // once for each of three words ends with 3.
    const auto countVotes = [this](const QString &word, Counts counts) {
        return search(word, kMusicPageSize)
            .then([counts](const QList<SearchResult> &results) mutable {
                for (const SearchResult &result : results) {
                    if (WikidataEntity::isItemId(result.id))
                        ++counts[result.id];
                }
                return counts;
            })
            .onFailed([counts] { return counts; });
    };
    // Winners join behind the earlier candidates, and one already listed keeps its place.
    return foldInOrder(this, words, Counts(), countVotes).then([candidates](const Counts &counts) {
        return withIds(candidates, wordVoteWinners(counts));
    });
}

// Last resort when the earlier stages found nothing at all. rescueForms has no forms outside
// music, so for other categories nothing is searched.
QFuture<CandidateList> WikidataService::rescueStage(const Plan &plan, const CandidateList &candidates)
{
    if (!candidates.isEmpty())
        return readyFuture(candidates);
    return searchForms(plan->rescueForms(), kMusicPageSize, candidates);
}

QFuture<QList<WikidataSearchResult>> WikidataService::filterStage(const Plan &plan,
                                                                   const CandidateList &found)
{
    // The cut falls on the end of the list, so the finds of the latest stages are dropped first.
    // 120 ids make requests of 50, 50 and 20.
    const QStringList candidates = found.ids().mid(0, kMostCandidates);
    ErrorLogger::log(QStringLiteral("search '") + plan->trimmedQuery + QStringLiteral("' merged to ")
                         + QString::number(candidates.size()) + QStringLiteral(" candidates"),
                     kLogContext);
    if (candidates.isEmpty())
        return readyFuture(QList<SearchResult>{});

    return fetchEntitiesMap(candidates)
        .then(this, [this, plan, candidates](const EntityMap &entities) {
            const SourceCategory category = plan->category;
            QList<SearchResult> results = WikidataCandidateFilter::byClass(candidates, entities, category);
            ErrorLogger::log(QStringLiteral("P31 filter: %1 of %2 passed").arg(results.size()).arg(candidates.size()),
                             kLogContext);
            if (plan->isMusic() && !results.isEmpty())
                results = WikidataCandidateFilter::narrowMusic(results);
            // This check comes after the music narrowing, so the description filter steps in both
            // when no class matched and when narrowing left nothing. It starts again from all the
            // candidates.
            if (results.isEmpty())
                results = WikidataCandidateFilter::byDescription(candidates, entities, category);
            if (plan->isMusic() && !results.isEmpty())
                results = rankMusicResults(results, plan->trimmedQuery);
            ErrorLogger::log(QStringLiteral("returning ") + QString::number(results.size())
                                 + QStringLiteral(" results for '") + plan->trimmedQuery + QLatin1Char('\''),
                             kLogContext);
            // Fetching again by id lets fetchLabels add the platform names to the descriptions;
            // idsOf keeps the order.
            if (category == SourceCategory::Game && !results.isEmpty())
                return fetchLabels(idsOf(results), SourceCategory::Game);
            return readyFuture(results);
        })
        .unwrap();
}
