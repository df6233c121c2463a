#pragma once

#include "core/records/SourceCategory.h"
#include "core/sources/WikidataDetails.h"
#include "core/sources/WikidataSearchResult.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QThread;
struct WikidataSearchPlan;
class CandidateList;

// Corvantis's only client of Wikidata's MediaWiki API: label and full-text searches, entity and
// label fetches, and the filtered title search behind the original-source editor's search button.
//
// One instance (shared()), created on first use and kept until the process ends. It lives on a
// worker thread of its own with one network manager (20 s without progress fails a transfer);
// every call may be made from any thread and returns at once with a future whose continuations
// the caller runs on its own thread. A call's requests go out one after another; calls may
// interleave while one of them waits for the network. Nothing is cached or written.
//
// Failures: search, cirrusSearchQids and searchFiltered fail their future with WikidataError
// when a request they cannot do without gets no usable answer (a failed transfer, an HTTP status
// of 400 or more, a body that is not JSON); the fetches never fail and give what they got.
class WikidataService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WikidataService)

public:
    using SearchResult = WikidataSearchResult;
    using EntityMap = QHash<QString, QJsonObject>;

    static WikidataService &shared();

    // wbsearchentities: items whose label or alias matches `query`, in Wikidata's order. A query
    // of blanks sends nothing; `limit` is held to 1 ... 50.
    QFuture<QList<SearchResult>> search(const QString &query, int limit);

    // The editor's title search: items of the kind the category asks for (films, series, games,
    // music; any item for the other categories), gathered from full-text and label searches,
    // filtered by class or description, music ranked, games with their platform names. A title
    // of blanks sends nothing and gives an empty list. Fails only when the first page of a
    // full-text query fails.
    QFuture<QList<SearchResult>> searchFiltered(const QString &query, SourceCategory category);

    // CirrusSearch (list=search) for one expression: the item ids of the hits in hit order.
    QFuture<QStringList> cirrusSearchQids(const QString &srsearch, int limit, int offset);

    // Labels, descriptions and claims of the items, 50 to a request; a request that fails leaves
    // its items out. Never fails.
    QFuture<EntityMap> fetchEntitiesMap(const QStringList &ids);

    // Labels and descriptions of the items in the given order (the id stands in for a missing
    // label; items Wikidata does not return are left out); for games the description ends in the
    // platform names, " [PC, Switch]". One request; any failure gives an empty list.
    QFuture<QList<SearchResult>> fetchLabels(const QStringList &ids,
                                             std::optional<SourceCategory> category);

    // The item's English label; the empty text when it has none or the request fails.
    QFuture<QString> fetchLabel(const QString &entityId);

    // Item id to English label for every item that has one; an empty map on failure.
    QFuture<QHash<QString, QString>> batchFetchLabels(const QStringList &ids);

    // The item as a draft of `category` (WikidataDetails.h): the item request, then one label
    // request for each linked property the category reads, one after another. Fails with
    // WikidataError when the item request fails; a failed label leaves its field empty.
    QFuture<OriginalSourceDraft> fetchDetails(const QString &wikidataId, SourceCategory category);
    // fetchDetails and, for a game, the names of all its platforms. Fails when fetchDetails
    // fails or a game's platform request fails; a failed label request gives no names.
    QFuture<WikidataDetails> fetchDetailsWithPlatforms(const QString &wikidataId, SourceCategory category);

    // "Corvantis/1.0 (<support address>)", sent with every request.
    static QString userAgent();

private:
    WikidataService();

    // Runs `work` on the service's thread and hands back the future it returns.
    template <typename Work>
    auto onWorker(Work work) -> decltype(work())
    {
        return QtFuture::makeReadyFuture().then(this, std::move(work)).unwrap();
    }

    // A GET of `url`; the answer's JSON object (empty when the JSON is no object). Service thread.
    QFuture<QJsonObject> getJson(const QUrl &url);
    QNetworkAccessManager *manager();

    // The stages of searchFiltered.
    using Plan = std::shared_ptr<const WikidataSearchPlan>;
    QFuture<CandidateList> fullTextStage(const Plan &plan);
    QFuture<CandidateList> labelStage(const Plan &plan, const CandidateList &candidates);
    QFuture<CandidateList> wordVoteStage(const Plan &plan, const CandidateList &candidates);
    QFuture<CandidateList> rescueStage(const Plan &plan, const CandidateList &candidates);
    QFuture<QList<SearchResult>> filterStage(const Plan &plan, const CandidateList &candidates);
    // Label searches whose ids join the candidates; a failed one finds nothing.
    QFuture<CandidateList> searchForms(const QStringList &forms, int limit,
                                       const CandidateList &candidates);

    QThread *m_thread = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
};
