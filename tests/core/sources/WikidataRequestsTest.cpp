/*
 * Checks the individual service calls at the level of HTTP requests: parameter names and their
 * order, clamped limits, batching, headers, and what each call returns when an answer fails. A
 * test sets the handler for the kind of request it expects, waits for the call with resultOf or
 * failureOf, and then reads the server's record. Two kinds of failure behaviour are kept apart.
 * The searches report a failed answer to the caller, while the calls that read entities and labels
 * return whatever they could get, possibly nothing.
 */
#include "WikidataTestServer.h"

namespace {

// Keeps the order of sending and any repeated name, so comparing the list also catches an extra,
// missing or moved parameter.
QStringList namesOf(const LocalHttpServer::Request &request)
{
    QStringList names;
    for (const auto &[name, value] : request.query)
        names.append(name);
    return names;
}

} // namespace

class WikidataRequests : public WikidataTestServer
{
};

TEST_F(WikidataRequests, LabelSearchSendsItsItemsInOrderAndReadsTheAnswer)
{
    labelSearch = [](const Request &) { return fixture(QStringLiteral("search-lantern.json")); };

    // A blank text is answered locally with an empty list. This comes first so that the record is
    // still empty when it is checked.
    EXPECT_TRUE(resultOf(service().search(QStringLiteral(" \t "), 10)).isEmpty());
    EXPECT_TRUE(m_server.received().isEmpty());

    const auto results = resultOf(service().search(QStringLiteral("  Lantern"), 0));
    // An entry without a label is skipped; a missing description is empty.
    ASSERT_EQ(idsOf(results), (QStringList{QStringLiteral("Q4200017"), QStringLiteral("Q733101")}));
    EXPECT_EQ(results.at(0).description, QStringLiteral("2011 film directed by Mara Velden"));
    EXPECT_EQ(results.at(1).description, QString());

    ASSERT_EQ(m_server.received().size(), 1);
    const Request sent = m_server.received().first();
    EXPECT_EQ(sent.path, QStringLiteral("/w/api.php"));
    EXPECT_EQ(namesOf(sent), (QStringList{QStringLiteral("action"), QStringLiteral("search"), QStringLiteral("language"),
                                          QStringLiteral("type"), QStringLiteral("limit"), QStringLiteral("format")}));
    // Spaces matter only for deciding whether the text is blank; the text itself is sent
    // untrimmed. The limit of 0 passed above is raised to 1, and 500 further down is lowered to
    // 50.
    EXPECT_EQ(sent.queryValue(QStringLiteral("search")), QStringLiteral("  Lantern"));
    EXPECT_EQ(sent.queryValue(QStringLiteral("limit")), QStringLiteral("1"));

    resultOf(service().search(QStringLiteral("Lantern"), 500));
    EXPECT_EQ(valuesOf(QStringLiteral("wbsearchentities"), QStringLiteral("limit")).last(), QStringLiteral("50"));
}

TEST_F(WikidataRequests, FullTextSearchKeepsOnlyItemHits)
{
    fullText = [](const Request &) { return fixture(QStringLiteral("cirrus-lantern.json")); };

    // Both numbers are out of range on purpose: the limit of 99 is sent as 50 and the offset of -3
    // as 0.
    const QStringList ids = resultOf(service().cirrusSearchQids(QStringLiteral("inlabel:\"Lantern\""), 99, -3));
    // A lexeme hit and a title that only begins like an item id are not items.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("Q4200017"), QStringLiteral("Q733101")}));

    ASSERT_EQ(m_server.received().size(), 1);
    const Request sent = m_server.received().first();
    EXPECT_EQ(namesOf(sent), (QStringList{QStringLiteral("action"), QStringLiteral("list"), QStringLiteral("srsearch"),
                                          QStringLiteral("srnamespace"), QStringLiteral("srlimit"),
                                          QStringLiteral("sroffset"), QStringLiteral("format")}));
    EXPECT_EQ(sent.queryValue(QStringLiteral("srsearch")), QStringLiteral("inlabel:\"Lantern\""));
    EXPECT_EQ(sent.queryValue(QStringLiteral("srlimit")), QStringLiteral("50"));
    EXPECT_EQ(sent.queryValue(QStringLiteral("sroffset")), QStringLiteral("0"));
}

TEST_F(WikidataRequests, ReservedCharactersArriveAsTyped)
{
    // An unescaped & would end the parameter early, a bare + can be read as a space, and a lone %
    // begins an escape. Each must come back from the server exactly as given.
    const QString title = QStringLiteral("Tom & Jerry + C++ = 100% | \"fun\"");
    resultOf(service().search(title, 5));
    resultOf(service().cirrusSearchQids(title, 5, 0));
    EXPECT_EQ(valuesOf(QStringLiteral("wbsearchentities"), QStringLiteral("search")), QStringList{title});
    EXPECT_EQ(valuesOf(QStringLiteral("query"), QStringLiteral("srsearch")), QStringList{title});
    // A label search has six parameters and a full-text search seven; the comparison adds the one
    // as a bool. A title split at its & would raise the count.
    for (const Request &request : m_server.received())
        EXPECT_EQ(request.query.size(), 6 + (request.queryValue(QStringLiteral("action")) == u"query"));
}

TEST_F(WikidataRequests, EveryRequestCarriesTheUserAgent)
{
    labelSearch = [](const Request &) { return fixture(QStringLiteral("search-lantern.json")); };
    resultOf(service().search(QStringLiteral("Lantern"), 5));
    resultOf(service().cirrusSearchQids(QStringLiteral("Lantern"), 5, 0));
    resultOf(service().fetchEntitiesMap({QStringLiteral("Q1")}));
    resultOf(service().fetchLabels({QStringLiteral("Q1")}, SourceCategory::Game));
    resultOf(service().fetchLabel(QStringLiteral("Q1")));
    resultOf(service().batchFetchLabels({QStringLiteral("Q1")}));
    // Six calls make six requests, one from each kind of call, so the header check below covers
    // all of them.
    ASSERT_EQ(m_server.received().size(), 6);
    // The requests went out from the service's own thread, never the caller's.
    EXPECT_NE(service().thread(), QThread::currentThread());
    for (const Request &request : m_server.received())
        EXPECT_EQ(request.headers.value("user-agent"), "Corvantis/1.0 (https://corvantis.app/support)");
}

TEST_F(WikidataRequests, EntitiesComeFiftyToARequestAndAFailedBatchIsSkipped)
{
    QStringList ids;
    for (int i = 1; i <= 120; ++i)
        ids.append(QStringLiteral("Q%1").arg(1000 + i));
    int batch = 0;
    // The counter picks out the second request by arrival, and the reference is valid because the
    // test waits for the fetch before it returns.
    entities = [&batch](const Request &request) {
        if (++batch == 2)
            return html();
        QJsonObject found;
        for (const QString &id : idsRequested(request))
            found.insert(id, entity(id + QStringLiteral(" label"), {}));
        return entitiesAnswer(found);
    };

    // The malformed id is removed before the ids are cut into batches, which is why the third
    // request holds just the remaining 20.
    const auto map = resultOf(service().fetchEntitiesMap(ids + QStringList{QStringLiteral("Q1&x=y")}));

    const auto sent = requestsFor(QStringLiteral("wbgetentities"));
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(idsRequested(sent.at(0)), ids.mid(0, 50));
    EXPECT_EQ(idsRequested(sent.at(1)), ids.mid(50, 50));
    EXPECT_EQ(idsRequested(sent.at(2)), ids.mid(100));
    EXPECT_EQ(sent.at(0).queryValue(QStringLiteral("props")), QStringLiteral("labels|descriptions|claims"));

    // Of 120 ids, the 50 in the failed batch are missing. That batch ran from Q1051 to Q1100, and
    // the checks below probe both its ends as well as the first and last id of the whole list.
    EXPECT_EQ(map.size(), 70);
    EXPECT_TRUE(map.contains(QStringLiteral("Q1001")) && map.contains(QStringLiteral("Q1120")));
    EXPECT_FALSE(map.contains(QStringLiteral("Q1051")) || map.contains(QStringLiteral("Q1100")));
}

TEST_F(WikidataRequests, LabelsStandInWithTheIdAndGamesNameTheirPlatforms)
{
    // The answer depends on what is asked: platform names for props "labels", the games when Q5001
    // is among the ids, and the lantern items for the rest.
    entities = [](const Request &request) {
        const QString props = request.queryValue(QStringLiteral("props"));
        if (props == u"labels")
            return fixture(QStringLiteral("labels-platforms.json"));
        if (request.queryValue(QStringLiteral("ids")).contains(QStringLiteral("Q5001")))
            return fixture(QStringLiteral("entities-games.json"));
        return fixture(QStringLiteral("entities-lantern.json"));
    };

    const auto plain = resultOf(service().fetchLabels({QStringLiteral("Q733101"), QStringLiteral("Q404"),
                                                       QStringLiteral("Q4200017")}, std::nullopt));
    // Q404 is not in the answer and produces no entry, while Q733101 is there without a label and
    // shows its id instead. The order is that of the ids passed in.
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain.at(0), (WikidataSearchResult{QStringLiteral("Q733101"), QStringLiteral("Q733101"),
                                                 QStringLiteral("portable light source")}));
    EXPECT_EQ(plain.at(1).label, QStringLiteral("Lantern"));
    EXPECT_EQ(requestsFor(QStringLiteral("wbgetentities")).last().queryValue(QStringLiteral("props")),
              QStringLiteral("labels|descriptions"));

    const auto games = resultOf(service().fetchLabels({QStringLiteral("Q5002"), QStringLiteral("Q5001")},
                                                      SourceCategory::Game));
    ASSERT_EQ(games.size(), 2);
    EXPECT_EQ(games.at(0).description, QString());
    // In claim order; the platform without an English label is left out.
    EXPECT_EQ(games.at(1).description, QStringLiteral("2019 video game [Nintendo Switch, personal computer]"));
    const Request platforms = requestsFor(QStringLiteral("wbgetentities")).last();
    EXPECT_EQ(platforms.queryValue(QStringLiteral("props")), QStringLiteral("labels"));
    // Three platforms are looked up but only two are named, since the lookup cannot know
    // beforehand which of them lacks an English label.
    EXPECT_EQ(idsRequested(platforms).size(), 3);
}

TEST_F(WikidataRequests, SingleLabelsAndLabelMapsComeBackEmptyOnFailure)
{
    entities = [](const Request &) { return fixture(QStringLiteral("entities-lantern.json")); };
    EXPECT_EQ(resultOf(service().fetchLabel(QStringLiteral("Q4200017"))), QStringLiteral("Lantern"));
    // Unlike fetchLabels, this map leaves out an item without a label and does not put the id in
    // its place.
    EXPECT_EQ(resultOf(service().batchFetchLabels({QStringLiteral("Q4200017"), QStringLiteral("Q733101")})),
              (QHash<QString, QString>{{QStringLiteral("Q4200017"), QStringLiteral("Lantern")}}));

    entities = [](const Request &) { return Response{503, "overloaded", "text/plain"}; };
    // The calls still finish with a result, so an empty value can mean either a failed request or
    // an item with no label.
    EXPECT_EQ(resultOf(service().fetchLabel(QStringLiteral("Q4200017"))), QString());
    EXPECT_TRUE(resultOf(service().batchFetchLabels({QStringLiteral("Q4200017")})).isEmpty());
    EXPECT_TRUE(resultOf(service().fetchLabels({QStringLiteral("Q4200017")}, SourceCategory::Game)).isEmpty());
    // An id that is not an item id goes nowhere.
    const qsizetype before = m_server.received().size();
    EXPECT_EQ(resultOf(service().fetchLabel(QStringLiteral("Q1&x=y"))), QString());
    EXPECT_EQ(m_server.received().size(), before);
}

TEST_F(WikidataRequests, ErrorStatusesAndCutConnectionsFailASearch)
{
    const std::pair<const char *, Response> answers[] = {
        {"503", Response{503, "{\"error\":\"overloaded\"}"}},
        {"dropped", Response::dropped()},
        {"html", html()},
    };
    for (const auto &[name, answer] : answers) {
        // A lambda cannot portably capture a structured binding by name in C++17, so the
        // init-capture copies the answer into it. The copy also keeps the handler independent of
        // the loop variable.
        labelSearch = [answer = answer](const Request &) { return answer; };
        fullText = labelSearch;
        EXPECT_FALSE(failureOf(service().search(QStringLiteral("Lantern"), 5)).isEmpty()) << name;
        EXPECT_FALSE(failureOf(service().cirrusSearchQids(QStringLiteral("Lantern"), 5, 0)).isEmpty()) << name;
    }
    // The body alone would read as a valid search with no hits. The status is what makes it fail,
    // and the message carries the code.
    labelSearch = [](const Request &) { return Response{503, "{\"search\":[]}"}; };
    EXPECT_EQ(failureOf(service().search(QStringLiteral("Lantern"), 5)), QStringLiteral("HTTP status 503"));
}
