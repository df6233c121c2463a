/*
 * Runs the Wikidata client against scripted replies over local HTTP. SetUp points the Wikidata
 * endpoint at the fixture's own server, whose handler picks one of three scripts by the request's
 * action parameter; a test assigns the scripts and builds their replies with the static helpers.
 * The client's futures then go through settled, directly or by way of resultOf and failureOf,
 * which keeps the event loop turning while it waits. Afterwards requestsFor and valuesOf look back
 * at what the server was asked.
 */
#pragma once

#include "WaitFor.h"
#include "LocalHttpServer.h"
#include "TempHome.h"
#include "TestPaths.h"

#include "core/base/Endpoints.h"
#include "core/sources/WikidataError.h"
#include "core/sources/WikidataService.h"

#include <QFile>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "../download/QStringPrinter.h"

#include <functional>

inline WikidataService &service()
{
    return WikidataService::shared();
}

// Keeps the order and any duplicates of the results, so comparing the list checks the ranking as
// well.
inline QStringList idsOf(const QList<WikidataSearchResult> &results)
{
    QStringList ids;
    for (const auto &result : results)
        ids.append(result.id);
    return ids;
}

// A stand-in for Wikidata's "/w/api.php" on 127.0.0.1, answered by the test's script: one
// function per action, each given the request as the server read it. Unscripted actions answer
// with an empty result.
class WikidataTestServer : public TempHomeTest
{
protected:
    using Request = LocalHttpServer::Request;
    using Response = LocalHttpServer::Response;
    using Script = std::function<Response(const Request &)>;

    void SetUp() override
    {
        // The base fixture is set up first. A failed ASSERT leaves SetUp at once, so the endpoint
        // is not redirected to a server that is not listening.
        TempHomeTest::SetUp();
        ASSERT_TRUE(m_server.isListening());
        Endpoints::setOverride(Endpoint::Wikidata, m_server.url());
        // The lambda reads the script members on each request, so a test may assign or replace a
        // script after SetUp has run.
        m_server.setHandler(QStringLiteral("/w/api.php"), [this](const Request &request) {
            const QString action = request.queryValue(QStringLiteral("action"));
            // An unset std::function tests as false and falls through to the empty object; calling
            // it would throw std::bad_function_call.
            if (action == u"wbsearchentities" && labelSearch)
                return labelSearch(request);
            if (action == u"query" && fullText)
                return fullText(request);
            if (action == u"wbgetentities" && entities)
                return entities(request);
            return json(QJsonObject{});
        });
    }

    void TearDown() override
    {
        // The reverse of SetUp: the override goes before the base fixture cleans up.
        Endpoints::clearOverrides();
        TempHomeTest::TearDown();
    }

    // Waits, serving requests meanwhile, until the future has finished.
    template <typename T>
    static QFuture<T> settled(QFuture<T> future)
    {
        // EXPECT rather than ASSERT, which needs a void function. A timeout marks the test as
        // failed and still returns the future.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, kEventLimitMs));
        return future;
    }

    // The future's failure message; empty when it finished with a result.
    template <typename T>
    static QString failureOf(QFuture<T> future)
    {
        // QFuture rethrows a stored exception in the thread that waits on it, which is how the
        // error gets here. Exceptions of other types pass through to the test.
        try {
            settled(future).waitForFinished();
            future.result();
        } catch (const WikidataError &error) {
            return error.message();
        }
        return {};
    }

    // An exception held by the future is thrown from here, so this suits calls that are expected
    // to succeed.
    template <typename T>
    static T resultOf(QFuture<T> future)
    {
        return settled(future).result();
    }

    QList<Request> requestsFor(const QString &action) const
    {
        QList<Request> found;
        for (const Request &request : m_server.received()) {
            if (request.queryValue(QStringLiteral("action")) == action)
                found.append(request);
        }
        return found;
    }

    // One value for each matching request, in the order of requestsFor, so a repeated call shows
    // as a repeated value.
    QStringList valuesOf(const QString &action, const QString &name) const
    {
        QStringList values;
        for (const Request &request : requestsFor(action))
            values.append(request.queryValue(name));
        return values;
    }

    static Response json(const QJsonObject &object)
    {
        return Response{200, QJsonDocument(object).toJson(QJsonDocument::Compact)};
    }

    // A file that cannot be opened fails the test by name, and the reply then has an empty body.
    static Response fixture(const QString &name)
    {
        QFile file(TestPaths::fixtures() + QStringLiteral("/wikidata/") + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return Response{200, file.readAll()};
    }

    // Status 200 with a body that is not JSON: the status alone does not tell the client that
    // something went wrong.
    static Response html()
    {
        return Response{200, "<!DOCTYPE html><html><body>Wikimedia error</body></html>", "text/html"};
    }

    // A list=search answer whose hits are the given titles.
    static Response hits(const QStringList &titles)
    {
        QJsonArray search;
        for (const QString &title : titles)
            search.append(QJsonObject{{QStringLiteral("ns"), 0}, {QStringLiteral("title"), title}});
        return json({{QStringLiteral("query"), QJsonObject{{QStringLiteral("search"), search}}}});
    }

    // A wbsearchentities answer of (id, label) pairs.
    static Response labelHits(const QStringList &ids)
    {
        // Each id doubles as its label, and the hits keep the order given.
        QJsonArray search;
        for (const QString &id : ids)
            search.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("label"), id}});
        return json({{QStringLiteral("search"), search}});
    }

    // itemClaim(5) stands for item Q5: the number goes in without its Q, at mainsnak, datavalue,
    // value, numeric-id.
    static QJsonObject itemClaim(qint64 numericId)
    {
        return QJsonObject{{QStringLiteral("mainsnak"),
                            QJsonObject{{QStringLiteral("datavalue"),
                                         QJsonObject{{QStringLiteral("value"),
                                                      QJsonObject{{QStringLiteral("numeric-id"), numericId}}}}}}}};
    }

    // One entity object as wbgetentities gives it; `classes` are P31 item numbers.
    static QJsonObject entity(const QString &label, const QString &description,
                              const QList<qint64> &classes = {}, QJsonObject claims = {})
    {
        QJsonArray p31;
        for (qint64 number : classes)
            p31.append(itemClaim(number));
        // Non-empty `classes` replace a P31 already in `claims`; an empty list leaves `claims` as
        // passed.
        if (!p31.isEmpty())
            claims.insert(QStringLiteral("P31"), p31);
        QJsonObject object{{QStringLiteral("claims"), claims}};
        // An empty label leaves the key out altogether instead of giving an empty value; the
        // description below works alike.
        if (!label.isEmpty())
            object.insert(QStringLiteral("labels"),
                          QJsonObject{{QStringLiteral("en"), QJsonObject{{QStringLiteral("value"), label}}}});
        if (!description.isEmpty())
            object.insert(QStringLiteral("descriptions"),
                          QJsonObject{{QStringLiteral("en"), QJsonObject{{QStringLiteral("value"), description}}}});
        return object;
    }

    // The keys of `entities` have to be the item ids, since entity() writes no id into the object
    // itself.
    static Response entitiesAnswer(const QJsonObject &entities)
    {
        return json({{QStringLiteral("entities"), entities}});
    }

    // "Q1|Q5" gives Q1 and Q5. Skipping empty parts makes an empty parameter an empty list, not a
    // list of one empty string.
    static QStringList idsRequested(const Request &request)
    {
        return request.queryValue(QStringLiteral("ids")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }

    // Empty until a test sets them; each one answers a single action.
    Script labelSearch;
    Script fullText;
    Script entities;
    // Declared after the scripts and so destroyed before them, since its handler reads them.
    LocalHttpServer m_server;
};
