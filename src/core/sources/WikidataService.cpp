#include "WikidataService.h"

#include "Chunked.h"
#include "FutureSequence.h"
#include "HttpAnswer.h"
#include "WikidataEntity.h"
#include "WikidataError.h"
#include "WikidataProperties.h"
#include "WikidataQuery.h"
#include "WikidataWords.h"
#include "base/WebGuard.h"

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
constexpr qsizetype kEntitiesPerRequest = 50;

// The address the library's README gives for support; Wikimedia asks API clients to name one.
const QString kContact = QStringLiteral("https://corvantis.app/support");

WikidataService *g_instance = nullptr;

void stopWorker()
{
    if (!g_instance)
        return;
    QThread *thread = g_instance->thread();
    thread->quit();
    thread->wait();
}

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

WikidataService::WikidataService()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("WikidataService"));
    moveToThread(m_thread);
    // The manager belongs to the worker thread and goes with it, on that thread.
    connect(m_thread, &QThread::finished, this, [this] {
        delete m_manager;
        m_manager = nullptr;
    }, Qt::DirectConnection);
    m_thread->start();
}

QString WikidataService::userAgent()
{
    return QStringLiteral("Corvantis/1.0 (") + kContact + QLatin1Char(')');
}

QNetworkAccessManager *WikidataService::manager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager;
        m_manager->setTransferTimeout(kTransferTimeoutMs);
    }
    return m_manager;
}

QFuture<QJsonObject> WikidataService::getJson(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    WebGuard::prepare(request);
    QNetworkReply *reply = manager()->get(request);
    WebGuard::watch(reply, WebGuard::lookupLimits);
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
        promise->finish();
    });
    return promise->future();
}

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
