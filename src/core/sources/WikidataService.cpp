/*
 * Sends the Wikidata requests and turns their JSON answers into plain values, on the shared
 * instance's own worker thread. Every request goes through getJson, whose future ends with an
 * object or a WikidataError; small helpers then pick ids, labels or claims out of the object. Work
 * is wrapped in onWorker because a network manager may only be used on the thread it lives on. The
 * filtered search passes one ordered CandidateList through full-text, label, vote and rescue
 * stages, and a last stage fetches the entities, filters them and, for music, ranks them.
 */
#include "core/sources/WikidataService.h"

#include "core/base/ErrorLogger.h"
#include "core/base/WebGuard.h"
#include "core/sources/Chunked.h"
#include "core/sources/FutureSequence.h"
#include "core/sources/HttpAnswer.h"
#include "core/sources/MusicRanking.h"
#include "core/sources/WikidataCandidateFilter.h"
#include "core/sources/WikidataEntity.h"
#include "core/sources/WikidataError.h"
#include "core/sources/WikidataProperties.h"
#include "core/sources/WikidataQuery.h"
#include "core/sources/WikidataSearchPlan.h"
#include "core/sources/WikidataWords.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <algorithm>

using WikidataQuery::wikidataURL;

namespace {

// Wikidata answers within seconds; a transfer that makes no progress for this long has failed.
constexpr int kTransferTimeoutMs = 20 * 1000;
// The usual limit of ids Wikidata takes in one wbgetentities call; 120 ids are thus split into 50,
// 50 and 20.
constexpr qsizetype kEntitiesPerRequest = 50;

// The address the library's README gives for support; Wikimedia asks API clients to name one.
const QString kContact = QStringLiteral("https://corvantis.app/support");

// A plain function such as stopWorker can't capture the instance, so it finds it here. Set once,
// in shared().
WikidataService *g_instance = nullptr;

// quit only asks the event loop to end; wait blocks until the thread, with its finished handler,
// is done.
void stopWorker()
{
    if (!g_instance)
        return;
    QThread *thread = g_instance->thread();
    thread->quit();
    thread->wait();
}

// Keeps order and repeats; only ids of another form are dropped, so none can bring a separator
// into the joined list.
QStringList itemIdsOnly(const QStringList &ids)
{
    QStringList kept;
    std::copy_if(ids.cbegin(), ids.cend(), std::back_inserter(kept), WikidataEntity::isItemId);
    return kept;
}

QUrl entitiesURL(const QStringList &ids, const QString &props)
{
    return wikidataURL({{QStringLiteral("action"), QStringLiteral("wbgetentities")},
                        {QStringLiteral("ids"), ids.join(QLatin1Char('|'))},
                        {QStringLiteral("props"), props},
                        {QStringLiteral("languages"), QStringLiteral("en")},
                        {QStringLiteral("format"), QStringLiteral("json")}});
}

QJsonObject entitiesOf(const QJsonObject &answer)
{
    return answer.value(QLatin1String("entities")).toObject();
}

// An entry without a text id or label is skipped whole, while a missing description just becomes
// empty.
QList<WikidataSearchResult> searchResultsOf(const QJsonObject &answer)
{
    QList<WikidataSearchResult> results;
    for (const QJsonValue &value : answer.value(QLatin1String("search")).toArray()) {
        const QJsonObject hit = value.toObject();
        const QJsonValue id = hit.value(QLatin1String("id"));
        const QJsonValue label = hit.value(QLatin1String("label"));
        if (!id.isString() || !label.isString())
            continue;
        results.append({id.toString(), label.toString(), hit.value(QLatin1String("description")).toString()});
    }
    return results;
}

// In this answer an item's id stands as the page title, under query → search → title. Titles of
// another form are dropped.
QStringList hitIdsOf(const QJsonObject &answer)
{
    QStringList ids;
    const QJsonArray hits = answer.value(QLatin1String("query")).toObject().value(QLatin1String("search")).toArray();
    for (const QJsonValue &hit : hits) {
        const QString title = hit.toObject().value(QLatin1String("title")).toString();
        if (WikidataEntity::isItemId(title))
            ids.append(title);
    }
    return ids;
}

// The descriptions of a game list end in the names of the platforms each game is claimed for.
QString withPlatforms(const QString &description, const QJsonObject &claims,
                      const QHash<QString, QString> &platformNames)
{
    // A platform without a known name is left out. With the names A and B, "puzzle game" becomes
    // "puzzle game [A, B]".
    QStringList names;
    for (const QString &id : WikidataEntity::claimAllEntityIds(claims, WikidataProperties::propPlatform)) {
        const QString name = platformNames.value(id);
        if (!name.isEmpty())
            names.append(name);
    }
    if (names.isEmpty())
        return description;
    return description + QStringLiteral(" [") + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Goes by ids, not by the answer, since a JSON object sorts its keys and the search order would be
// lost. An id the answer lacks is skipped; an item without an English label shows its id instead.
QList<WikidataSearchResult> labelsOf(const QStringList &ids, const QJsonObject &entities,
                                     const QHash<QString, QString> &platformNames)
{
    QList<WikidataSearchResult> results;
    for (const QString &id : ids) {
        const QJsonValue value = entities.value(id);
        if (!value.isObject())
            continue;
        const QJsonObject entity = value.toObject();
        const QString label = WikidataEntity::englishLabel(entity);
        QString description = WikidataEntity::englishDescription(entity);
        if (!platformNames.isEmpty() && entity.value(QLatin1String("claims")).isObject())
            description = withPlatforms(description, WikidataEntity::claims(entity), platformNames);
        results.append({id, label.isEmpty() ? id : label, description});
    }
    return results;
}

// Lists each platform once, at its first appearance, so that a platform shared by many games takes
// one place in the label request.
QStringList platformIdsOf(const QStringList &ids, const QJsonObject &entities)
{
    QStringList platforms;
    for (const QString &id : ids) {
        const QJsonObject claims = entities.value(id).toObject().value(QLatin1String("claims")).toObject();
        for (const QString &platform : WikidataEntity::claimAllEntityIds(claims, WikidataProperties::propPlatform)) {
            if (!platforms.contains(platform))
                platforms.append(platform);
        }
    }
    return platforms;
}

} // namespace

// The static is initialised once even when several threads call at the same time, and the exit
// routine is registered along with it. g_instance is set before the registration, so stopWorker
// finds it.
WikidataService &WikidataService::shared()
{
    static WikidataService *instance = [] {
        g_instance = new WikidataService;
        // Ends the worker's event loop while the application object goes, so no thread outlives it.
        qAddPostRoutine(stopWorker);
        return g_instance;
    }();
    return *instance;
}

// moveToThread comes before start so that slots and continuations bound to this object run on the
// worker; it requires an object without a parent. The finished handler is connected before the
// thread starts and so can't miss its end.
WikidataService::WikidataService()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("WikidataService"));
    moveToThread(m_thread);
    // The manager belongs to the worker thread and goes with it, on that thread.
    connect(m_thread, &QThread::finished, this, [this] {
        // The direct connection runs this at once in the ending thread, which emits finished; a
        // queued call would wait for an event loop that has stopped.
        delete m_manager;
        m_manager = nullptr;
    }, Qt::DirectConnection);
    m_thread->start();
}

QString WikidataService::userAgent()
{
    return QStringLiteral("Corvantis/1.0 (") + kContact + QLatin1Char(')');
}

// Made on first use, not in the constructor, so that it is created on the worker thread and
// belongs to it. Call this only there.
QNetworkAccessManager *WikidataService::manager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager;
        m_manager->setTransferTimeout(kTransferTimeoutMs);
    }
    return m_manager;
}

// Call on the worker thread, as it uses manager(). The future ends in one of three ways: a
// WikidataError for a failure HttpAnswer reports, a WikidataError for a body that doesn't parse,
// or the answer's object. A valid JSON body that is no object, such as an array, gives an empty
// object and so reads as an answer without results.
QFuture<QJsonObject> WikidataService::getJson(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    QNetworkReply *reply = WebGuard::send(*manager(), request, WebGuard::lookupLimits);
    // Held by shared pointer, because this function returns before the reply finishes and the
    // handler still needs the promise.
    auto promise = std::make_shared<QPromise<QJsonObject>>();
    promise->start();
    connect(reply, &QNetworkReply::finished, this, [reply, promise] {
        reply->deleteLater();
        if (const QString failure = HttpAnswer::failure(*reply); !failure.isEmpty()) {
            promise->setException(WikidataError(failure));
        } else {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
            if (error.error != QJsonParseError::NoError)
                promise->setException(WikidataError(QStringLiteral("answer is not JSON: ") + error.errorString()));
            else
                promise->addResult(document.object());
        }
        // Needed after an exception as well as after a result: it is what ends the future and lets
        // its continuations run.
        promise->finish();
    });
    return promise->future();
}

// A blank query gives an empty list without a request, though a query with text is sent untrimmed.
// The limit is held to 1 to 50, so 200 asks for 50. Errors pass through to the caller, which
// decides whether to go on.
QFuture<QList<WikidataSearchResult>> WikidataService::search(const QString &query, int limit)
{
    return onWorker([this, query, limit] {
        if (WikidataWords::trimmedBlanks(query).isEmpty())
            return readyFuture(QList<SearchResult>{});
        const QUrl url = wikidataURL({{QStringLiteral("action"), QStringLiteral("wbsearchentities")},
                                      {QStringLiteral("search"), query},
                                      {QStringLiteral("language"), QStringLiteral("en")},
                                      {QStringLiteral("type"), QStringLiteral("item")},
                                      {QStringLiteral("limit"), QString::number(std::clamp(limit, 1, 50))},
                                      {QStringLiteral("format"), QStringLiteral("json")}});
        return getJson(url).then(searchResultsOf);
    });
}

// Returns ids only, in the order of the answer; offset counts the hits to skip, and a negative one
// is raised to 0. Errors pass on, so fullTextStage can treat the first page and the second
// differently.
QFuture<QStringList> WikidataService::cirrusSearchQids(const QString &srsearch, int limit, int offset)
{
    return onWorker([this, srsearch, limit, offset] {
        const QUrl url = wikidataURL({{QStringLiteral("action"), QStringLiteral("query")},
                                      {QStringLiteral("list"), QStringLiteral("search")},
                                      {QStringLiteral("srsearch"), srsearch},
                                      {QStringLiteral("srnamespace"), QStringLiteral("0")},
                                      {QStringLiteral("srlimit"), QString::number(std::clamp(limit, 1, 50))},
                                      {QStringLiteral("sroffset"), QString::number(std::max(offset, 0))},
                                      {QStringLiteral("format"), QStringLiteral("json")}});
        return getJson(url).then(hitIdsOf);
    });
}

// Ids are filtered, split into batches and fetched one batch after another, each adding to the
// same map. A failed batch hands on the map it received, so its items are simply missing from the
// result and the future doesn't fail for them.
QFuture<WikidataService::EntityMap> WikidataService::fetchEntitiesMap(const QStringList &ids)
{
    return onWorker([this, ids] {
        const auto fetchBatch = [this](const QStringList &batch, EntityMap map) {
            return getJson(entitiesURL(batch, QStringLiteral("labels|descriptions|claims")))
                .then([map](const QJsonObject &answer) mutable {
                    const QJsonObject entities = entitiesOf(answer);
                    for (auto it = entities.begin(); it != entities.end(); ++it)
                        map.insert(it.key(), it.value().toObject());
                    return map;
                })
                .onFailed([map] { return map; });
        };
        return foldInOrder(this, chunked(itemIdsOnly(ids), kEntitiesPerRequest), EntityMap(), fetchBatch);
    });
}

// For a game the claims are fetched too: the platform ids of the items are gathered, named with
// one batch request and added to the descriptions. If that second request fails, the names come
// back empty and the plain descriptions remain; if the first fails, the result is an empty list.
// The onFailed after unwrap covers the inner future as well.
QFuture<QList<WikidataSearchResult>> WikidataService::fetchLabels(const QStringList &ids,
                                                                  std::optional<SourceCategory> category)
{
    return onWorker([this, ids = itemIdsOnly(ids), category] {
        const bool game = category == SourceCategory::Game;
        const QString props = game ? QStringLiteral("labels|descriptions|claims")
                                   : QStringLiteral("labels|descriptions");
        return getJson(entitiesURL(ids, props))
            .then(this, [this, ids, game](const QJsonObject &answer) {
                const QJsonObject entities = entitiesOf(answer);
                const QStringList platforms = game ? platformIdsOf(ids, entities) : QStringList();
                if (platforms.isEmpty())
                    return readyFuture(labelsOf(ids, entities, {}));
                return batchFetchLabels(platforms).then([ids, entities](const QHash<QString, QString> &names) {
                    return labelsOf(ids, entities, names);
                });
            })
            .unwrap()
            .onFailed([] { return QList<SearchResult>{}; });
    });
}

// Gives an empty text for an id that is no item id (without a request), for an item without an
// English label and for a failed request, so a caller can't tell these apart.
QFuture<QString> WikidataService::fetchLabel(const QString &entityId)
{
    return onWorker([this, entityId] {
        if (!WikidataEntity::isItemId(entityId))
            return readyFuture(QString());
        const QUrl url = wikidataURL({{QStringLiteral("action"), QStringLiteral("wbgetentities")},
                                      {QStringLiteral("ids"), entityId},
                                      {QStringLiteral("props"), QStringLiteral("labels")},
                                      {QStringLiteral("languages"), QStringLiteral("en")},
                                      {QStringLiteral("format"), QStringLiteral("json")}});
        return getJson(url)
            .then([entityId](const QJsonObject &answer) {
                return WikidataEntity::englishLabel(entitiesOf(answer).value(entityId).toObject());
            })
            .onFailed([] { return QString(); });
    });
}

// Items without an English label get no entry, so contains() tells whether a name is known. A
// failed request gives an empty hash, and an empty list of ids is answered without a request.
QFuture<QHash<QString, QString>> WikidataService::batchFetchLabels(const QStringList &ids)
{
    return onWorker([this, ids = itemIdsOnly(ids)] {
        if (ids.isEmpty())
            return readyFuture(QHash<QString, QString>{});
        return getJson(entitiesURL(ids, QStringLiteral("labels")))
            .then([](const QJsonObject &answer) {
                QHash<QString, QString> labels;
                const QJsonObject entities = entitiesOf(answer);
                for (auto it = entities.begin(); it != entities.end(); ++it) {
                    const QString label = WikidataEntity::englishLabel(it.value().toObject());
                    if (!label.isEmpty())
                        labels.insert(it.key(), label);
                }
                return labels;
            })
            .onFailed([] { return QHash<QString, QString>{}; });
    });
}

// The filtered title search of WikidataService: candidates from full-text, label, vote and rescue
// searches, then one entity fetch and the pure filters of WikidataCandidateFilter.

namespace {

// Three entity requests at the most.
constexpr qsizetype kMostCandidates = 120;
constexpr int kMusicPageSize = 50;

const QString kLogContext = QStringLiteral("WikidataService");

// Taken by value: the caller's list stays unchanged, which the onFailed fallbacks below rely on.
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

// The stages must keep this order, as they look at each other's results: labelStage at how many
// ids there are, rescueStage at whether there are any. Each returns a future, so then yields a
// nested one that unwrap flattens.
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
                // Skips the first 50 hits and asks for the next 50. On failure the list from the
                // first page goes on.
                return cirrusSearchQids(expression, kMusicPageSize, kMusicPageSize)
                    .then([found](const QStringList &ids) { return withIds(found, ids); })
                    .onFailed([found] { return found; });
            })
            .unwrap();
    };
    return foldInOrder(this, plan->fullTextQueries(), CandidateList(), fetchQuery);
}

QFuture<CandidateList> WikidataService::searchForms(const QStringList &forms, int limit,
                                                    const CandidateList &candidates)
{
    // A failure is caught inside the step, before the fold sees it, so the next form still runs.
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
    // voteWords is empty outside music and for titles with fewer than two useful words; the stage
    // then passes the list on.
    const QStringList words = plan->voteWords();
    if (words.isEmpty())
        return readyFuture(candidates);
    using Counts = QHash<QString, int>;
    const auto countVotes = [this](const QString &word, Counts counts) {
        return search(word, kMusicPageSize)
            .then([counts](const QList<SearchResult> &results) mutable {
                for (const SearchResult &result : results) {
                    // A new id starts at 0 in the hash, so its first hit makes it 1.
                    if (WikidataEntity::isItemId(result.id))
                        ++counts[result.id];
                }
                return counts;
            })
            .onFailed([counts] { return counts; });
    };
    // Votes are gathered apart from the candidates, and only ids with two or more are appended.
    return foldInOrder(this, words, Counts(), countVotes).then([candidates](const Counts &counts) {
        return withIds(candidates, wordVoteWinners(counts));
    });
}

QFuture<CandidateList> WikidataService::rescueStage(const Plan &plan, const CandidateList &candidates)
{
    // A single earlier find is enough to skip the rescue, whose shortened titles match more
    // loosely.
    if (!candidates.isEmpty())
        return readyFuture(candidates);
    return searchForms(plan->rescueForms(), kMusicPageSize, candidates);
}

QFuture<QList<WikidataSearchResult>> WikidataService::filterStage(const Plan &plan,
                                                                   const CandidateList &found)
{
    // Earlier stages keep their ids when the list is longer than the limit, as later finds stand
    // at its end.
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
            // Falls back to the descriptions of all candidates when the class filter and the music
            // narrowing leave nothing; the music ranking below applies to either source.
            if (results.isEmpty())
                results = WikidataCandidateFilter::byDescription(candidates, entities, category);
            if (plan->isMusic() && !results.isEmpty())
                results = rankMusicResults(results, plan->trimmedQuery);
            ErrorLogger::log(QStringLiteral("returning ") + QString::number(results.size())
                                 + QStringLiteral(" results for '") + plan->trimmedQuery + QLatin1Char('\''),
                             kLogContext);
            // Games go through fetchLabels for the platform names in brackets; the other
            // categories keep the results built from the entities already fetched.
            if (category == SourceCategory::Game && !results.isEmpty())
                return fetchLabels(idsOf(results), SourceCategory::Game);
            return readyFuture(results);
        })
        .unwrap();
}
