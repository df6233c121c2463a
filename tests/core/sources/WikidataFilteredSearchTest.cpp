/*
 * Exercises the filtered search from title to final list against a local server. A title becomes
 * several full-text queries and, in some cases, label searches; their ids are merged, cut to a
 * limit, fetched as entities, filtered by class or words, and for music also ranked. Each test
 * installs handlers in fullText, labelSearch and entities, runs a search, and checks the results
 * or the requests sent. The server keeps its record for the whole test, so later checks in a test
 * first note how many requests came before. The last test covers the search plan and vote order
 * without a server.
 */
#include "WikidataTestServer.h"

#include "core/base/ErrorLogger.h"
#include "core/sources/WikidataSearchPlan.h"

namespace {

// numbered(100, 3) gives Q100, Q101 and Q102, consecutive so that a cut in a merged list is easy
// to locate.
QStringList numbered(int first, int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids.append(QStringLiteral("Q%1").arg(first + i));
    return ids;
}

constexpr qint64 kFilm = 11424;
constexpr qint64 kSong = 7366;

// The statement is an empty object, with no performer inside. It is enough for the music test
// below, where Q2 has no class, so the presence of the claim is what counts.
QJsonObject performerClaim()
{
    return {{QStringLiteral("P175"), QJsonArray{QJsonObject{}}}};
}

} // namespace

class WikidataFilteredSearch : public WikidataTestServer
{
protected:
    // Answers wbgetentities from a table of entities; ids not in it are not returned.
    void serveEntities(const QJsonObject &table)
    {
        // The table is copied into the lambda, which outlives this call. Calling serveEntities
        // again replaces the handler, so a test can change the entities between two searches.
        entities = [table](const Request &request) {
            QJsonObject found;
            for (const QString &id : idsRequested(request)) {
                if (table.contains(id))
                    found.insert(id, table.value(id));
            }
            return entitiesAnswer(found);
        };
    }

    // Returns the queries since the start of the test, in sending order, not just those of the
    // latest search.
    QStringList sentFullText() const { return valuesOf(QStringLiteral("query"), QStringLiteral("srsearch")); }
    QStringList sentLabelSearches() const
    {
        return valuesOf(QStringLiteral("wbsearchentities"), QStringLiteral("search"));
    }
};

TEST_F(WikidataFilteredSearch, FullTextQueriesFollowTheTitle)
{
    // The forms go from strict to loose: the quoted title, the title without punctuation, all
    // words, then all words as prefixes. Forms that come out equal are sent once: "Say "When""
    // loses its quotes in the first form already, so three remain. A one-word title sends only the
    // phrase. The ë splits "Noël" into "No" and "l".
    const std::pair<const char *, QStringList> cases[] = {
        {"Lantern", {QStringLiteral("inlabel:\"Lantern\"")}},
        {"No\xc3\xabl",
         {QString::fromUtf8("inlabel:\"No\xc3\xabl\""), QStringLiteral("inlabel:\"No l\""),
          QStringLiteral("inlabel:No AND inlabel:l"), QStringLiteral("inlabel:No* AND inlabel:l*")}},
        {"Blue River: Part 2",
         {QStringLiteral("inlabel:\"Blue River: Part 2\""), QStringLiteral("inlabel:\"Blue River Part 2\""),
          QStringLiteral("inlabel:Blue AND inlabel:River AND inlabel:Part AND inlabel:2"),
          QStringLiteral("inlabel:Blue* AND inlabel:River* AND inlabel:Part* AND inlabel:2*")}},
        {"Say \"When\"",
         {QStringLiteral("inlabel:\"Say When\""), QStringLiteral("inlabel:Say AND inlabel:When"),
          QStringLiteral("inlabel:Say* AND inlabel:When*")}},
    };
    fullText = [](const Request &) { return hits(numbered(1, 12)); };
    for (const auto &[title, expected] : cases) {
        // Searches in this loop share one server record, so each title is compared only with the
        // queries added after this point.
        const qsizetype before = sentFullText().size();
        resultOf(service().searchFiltered(QString::fromUtf8(title), SourceCategory::FilmTV));
        EXPECT_EQ(sentFullText().mid(before), expected) << title;
        for (const Request &request : requestsFor(QStringLiteral("query")).mid(before)) {
            EXPECT_EQ(request.queryValue(QStringLiteral("srlimit")), QStringLiteral("20"));
            EXPECT_EQ(request.queryValue(QStringLiteral("sroffset")), QStringLiteral("0"));
        }
    }
}

TEST_F(WikidataFilteredSearch, BlankTitleSendsNothingAndLogsNothing)
{
    EXPECT_TRUE(resultOf(service().searchFiltered(QStringLiteral(" \t  "), SourceCategory::FilmTV)).isEmpty());
    EXPECT_TRUE(m_server.received().isEmpty());
    // Flushing first puts any pending line on disk; otherwise the missing file could just mean
    // that the line had not been written yet.
    ErrorLogger::flush();
    EXPECT_FALSE(QFile::exists(ErrorLogger::logPath()));
}

TEST_F(WikidataFilteredSearch, LabelSearchesRunWhenFullTextFoundFewAndAlwaysForMusicAndTV)
{
    // Twelve ids are enough for a film search to skip the label searches, and the three further
    // down are not. TV sends its label search with the same twelve.
    fullText = [](const Request &) { return hits(numbered(100, 12)); };
    resultOf(service().searchFiltered(QStringLiteral("Harbor Lights"), SourceCategory::FilmTV));
    EXPECT_TRUE(sentLabelSearches().isEmpty());

    resultOf(service().searchFiltered(QStringLiteral("Harbor Lights"), SourceCategory::TV));
    EXPECT_EQ(sentLabelSearches(), QStringList{QStringLiteral("Harbor Lights")});

    const qsizetype fullTextBefore = sentFullText().size();
    resultOf(service().searchFiltered(QStringLiteral("Harbor Lights, Part 2"), SourceCategory::Music));
    // Music: each full-text query also reads its second page, and the label forms add word pairs.
    const auto musicFullText = requestsFor(QStringLiteral("query")).mid(fullTextBefore);
    // The title has four query forms and each is read in two pages, at offsets 0 and 50, which
    // makes eight. This is an ASSERT because the lines below index into the list.
    ASSERT_EQ(musicFullText.size(), 8);
    EXPECT_EQ(musicFullText.at(1).queryValue(QStringLiteral("sroffset")), QStringLiteral("50"));
    EXPECT_EQ(musicFullText.at(1).queryValue(QStringLiteral("srlimit")), QStringLiteral("50"));
    // Index 0 is the TV search from above, so the slice starts at 1. It pins the first five music
    // forms and their order and says nothing about later ones.
    EXPECT_EQ(sentLabelSearches().mid(1, 5),
              (QStringList{QStringLiteral("Harbor Lights, Part 2"), QStringLiteral("Harbor Lights Part 2"),
                           QStringLiteral("Harbor Lights"), QStringLiteral("Part 2"),
                           QStringLiteral("Harbor Lights Part")}));

    fullText = [](const Request &) { return hits(numbered(100, 3)); };
    const qsizetype before = sentLabelSearches().size();
    resultOf(service().searchFiltered(QStringLiteral("Lantern"), SourceCategory::FilmTV));
    EXPECT_EQ(sentLabelSearches().mid(before), QStringList{QStringLiteral("Lantern")});
}

TEST_F(WikidataFilteredSearch, OnlyAFailedFirstFullTextPageFailsTheSearch)
{
    // The title has four forms and the second one fails. The search stops there: the ids found by
    // the first query are not used, and no entities are fetched.
    fullText = [](const Request &request) {
        if (request.queryValue(QStringLiteral("srsearch")) == u"inlabel:\"No l\"")
            return Response{503, "busy"};
        return hits({QStringLiteral("Q1")});
    };
    EXPECT_FALSE(failureOf(service().searchFiltered(QString::fromUtf8("No\xc3\xabl"), SourceCategory::FilmTV)).isEmpty());
    EXPECT_EQ(sentFullText().size(), 2); // the third and fourth were never sent
    EXPECT_TRUE(requestsFor(QStringLiteral("wbgetentities")).isEmpty());

    // A failed label search, or a failed second music page, finds nothing and the search goes on.
    fullText = [](const Request &request) {
        if (request.queryValue(QStringLiteral("sroffset")) == u"50")
            return Response::dropped();
        return hits({QStringLiteral("Q1")});
    };
    labelSearch = [](const Request &) { return Response{503, "busy"}; };
    // The first page still delivers Q1, which has a music class and the queried label, so it
    // passes the gate and the ranking even though the other sources failed.
    serveEntities({{QStringLiteral("Q1"), entity(QStringLiteral("Lantern"), QStringLiteral("song"), {kSong})}});
    const auto found = resultOf(service().searchFiltered(QStringLiteral("Lantern"), SourceCategory::Music));
    EXPECT_EQ(idsOf(found), QStringList{QStringLiteral("Q1")});
}

TEST_F(WikidataFilteredSearch, OnlyTheFirst120CandidatesAreFetchedAndCounted)
{
    // 40, 40, 40 and 10 new ids from the four queries.
    int query = 0;
    // The counter is captured by reference and stays alive because resultOf waits for the search
    // before the test returns. The queries yield Q1000 to Q1039, Q1040 to Q1079, Q1080 to Q1119
    // and Q1120 to Q1129, 130 ids in all, so the cut at 120 removes exactly the last query's ten.
    fullText = [&query](const Request &) {
        const int n = query++;
        return hits(numbered(1000 + 40 * n, n == 3 ? 10 : 40));
    };
    resultOf(service().searchFiltered(QStringLiteral("Harbor Lights: Part"), SourceCategory::Stock));

    QStringList fetched;
    for (const Request &request : requestsFor(QStringLiteral("wbgetentities")))
        fetched += idsRequested(request);
    EXPECT_EQ(fetched.size(), 120);
    EXPECT_EQ(fetched.first(), QStringLiteral("Q1000"));
    EXPECT_EQ(fetched.last(), QStringLiteral("Q1119"));
    ErrorLogger::flush();
    // The logged number is the one after the cut, 120 and not 130.
    const QByteArray log = readFile(ErrorLogger::logPath());
    EXPECT_TRUE(log.contains("[WikidataService]: search 'Harbor Lights: Part' merged to 120 candidates")) << log.constData();
}

TEST_F(WikidataFilteredSearch, ClassFilterThenDescriptionFallback)
{
    fullText = [](const Request &) { return hits({QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")}); };
    // Each entity has a separate part to play: Q1 has neither a matching class nor matching words,
    // Q2 has only the words, and Q3 has no label.
    serveEntities({
        {QStringLiteral("Q1"), entity(QStringLiteral("Lantern"), QStringLiteral("portable light"), {1310239})},
        {QStringLiteral("Q2"), entity(QStringLiteral("Lantern"), QStringLiteral("2004 animated short"), {5})},
        {QStringLiteral("Q3"), entity({}, QStringLiteral("rock band"), {5})},
    });
    // No candidate is of a film class: the one described as animated is found by its words.
    const auto film = resultOf(service().searchFiltered(QStringLiteral("Lantern"), SourceCategory::FilmTV));
    EXPECT_EQ(film, (QList<WikidataSearchResult>{{QStringLiteral("Q2"), QStringLiteral("Lantern"),
                                                  QStringLiteral("2004 animated short")}}));

    // Categories without classes take every fetched candidate; a missing label is the id.
    const auto stock = resultOf(service().searchFiltered(QStringLiteral("Lantern"), SourceCategory::Stock));
    EXPECT_EQ(idsOf(stock), (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")}));
    EXPECT_EQ(stock.at(2).label, QStringLiteral("Q3"));

    // "animated film" would satisfy the word fallback, but Q1 now passes by class, so the fallback
    // does not run and Q2 stays out. Q3 is still among the hits but is no longer served.
    serveEntities({{QStringLiteral("Q1"), entity(QStringLiteral("Lantern"), QStringLiteral("film"), {kFilm})},
                   {QStringLiteral("Q2"), entity(QStringLiteral("Lantern 2"), QStringLiteral("animated film"), {5})}});
    EXPECT_EQ(idsOf(resultOf(service().searchFiltered(QStringLiteral("Lantern"), SourceCategory::FilmTV))),
              QStringList{QStringLiteral("Q1")});
}

TEST_F(WikidataFilteredSearch, MusicVotesRescuesNarrowsAndRanks)
{
    // Full text finds nothing; the word searches agree on Q2 and Q3.
    labelSearch = [](const Request &request) {
        const QString search = request.queryValue(QStringLiteral("search"));
        if (search == u"blue")
            return labelHits({QStringLiteral("Q1"), QStringLiteral("Q3"), QStringLiteral("Q2")});
        if (search == u"river")
            return labelHits({QStringLiteral("Q2"), QStringLiteral("Q3"), QStringLiteral("Q4")});
        if (search == u"song")
            return labelHits({QStringLiteral("Q2")});
        return labelHits({});
    };
    // The votes are Q2 three, Q3 two, Q1 one and Q4 one. Q3 gets through the gate by its class and
    // Q2 by its performer claim, which leaves the ranking to tell the song from the album.
    serveEntities({
        {QStringLiteral("Q1"), entity(QStringLiteral("Blue"), QStringLiteral("colour"))},
        {QStringLiteral("Q2"), entity(QStringLiteral("Blue River Song"), QStringLiteral("song by a folk duo"),
                                      {}, performerClaim())},
        {QStringLiteral("Q3"), entity(QStringLiteral("Blue River Song"), QStringLiteral("studio album by a folk duo"),
                                      {kSong})},
        {QStringLiteral("Q4"), entity(QStringLiteral("River"), QStringLiteral("stream of water"))},
    });
    const auto found = resultOf(service().searchFiltered(QStringLiteral("the Blue River Song"), SourceCategory::Music));
    // Q2 has three votes, Q3 two; the album passes the gate and the narrowing but not the ranking.
    EXPECT_EQ(idsOf(found), QStringList{QStringLiteral("Q2")});
    // One vote is not enough to be fetched, so Q1 and Q4 are not requested. Q2 comes first by
    // votes, although the "blue" answer lists Q3 before it.
    EXPECT_EQ(idsRequested(requestsFor(QStringLiteral("wbgetentities")).first()),
              (QStringList{QStringLiteral("Q2"), QStringLiteral("Q3")}));

    // Nothing found anywhere: the rescue tries the title without its last word, without its
    // first, then its first word alone.
    labelSearch = [](const Request &request) {
        // The comparison is case-sensitive. The word searches send "blue" in lower case and get
        // nothing, so only the rescue's last attempt, with the title's own spelling, finds Q2.
        return request.queryValue(QStringLiteral("search")) == u"Blue" ? labelHits({QStringLiteral("Q2")})
                                                                       : labelHits({});
    };
    const qsizetype before = sentLabelSearches().size();
    EXPECT_EQ(idsOf(resultOf(service().searchFiltered(QStringLiteral("Blue River Song"), SourceCategory::Music))),
              QStringList{QStringLiteral("Q2")});
    // The earlier label forms of this search also came back empty and are in the record, so only
    // its last three requests are compared.
    EXPECT_EQ(sentLabelSearches().mid(before).mid(sentLabelSearches().mid(before).size() - 3),
              (QStringList{QStringLiteral("Blue River"), QStringLiteral("River Song"), QStringLiteral("Blue")}));
}

TEST_F(WikidataFilteredSearch, GamesComeBackWithTheirPlatforms)
{
    fullText = [](const Request &) { return hits({QStringLiteral("Q9"), QStringLiteral("Q5002"), QStringLiteral("Q5001")}); };
    entities = [](const Request &request) {
        // Platform names are asked for with props "labels" alone; any other entity request gets
        // the games.
        if (request.queryValue(QStringLiteral("props")) == u"labels")
            return fixture(QStringLiteral("labels-platforms.json"));
        return fixture(QStringLiteral("entities-games.json"));
    };
    const auto games = resultOf(service().searchFiltered(QStringLiteral("Harbor Lights"), SourceCategory::Game));
    EXPECT_EQ(games, (QList<WikidataSearchResult>{
                         {QStringLiteral("Q5002"), QStringLiteral("Harbor Lights 2"), QString()},
                         {QStringLiteral("Q5001"), QStringLiteral("Harbor Lights"),
                          QStringLiteral("2019 video game [Nintendo Switch, personal computer]")}}));
    // Index 0 fetched the three candidates. The second request asks only for the two that passed
    // the filter, without Q9, in the order of the full-text hits.
    const auto reread = requestsFor(QStringLiteral("wbgetentities")).at(1);
    EXPECT_EQ(idsRequested(reread), (QStringList{QStringLiteral("Q5002"), QStringLiteral("Q5001")}));
}

TEST_F(WikidataFilteredSearch, ProgressLinesReachTheErrorLog)
{
    // Both searches answer from saved files, and the log lines below count what is left of them:
    // two merged candidates, of which one passes the class filter. The title is logged without its
    // surrounding spaces.
    fullText = [](const Request &) { return fixture(QStringLiteral("cirrus-lantern.json")); };
    labelSearch = [](const Request &) { return fixture(QStringLiteral("search-lantern.json")); };
    entities = [](const Request &) { return fixture(QStringLiteral("entities-lantern.json")); };
    const auto found = resultOf(service().searchFiltered(QStringLiteral(" Lantern "), SourceCategory::FilmTV));
    EXPECT_EQ(idsOf(found), QStringList{QStringLiteral("Q4200017")});
    // The answer's "Q1&x=y" never reached a request.
    for (const QString &line : m_server.requests())
        EXPECT_FALSE(line.contains(QStringLiteral("x%3Dy")) || line.contains(QStringLiteral("x=y"))) << line.toStdString();

    ErrorLogger::flush();
    const QString log = QString::fromUtf8(readFile(ErrorLogger::logPath()));
    const QStringList expected{
        QStringLiteral("[WikidataService]: search 'Lantern' merged to 2 candidates"),
        QStringLiteral("[WikidataService]: P31 filter: 1 of 2 passed"),
        QStringLiteral("[WikidataService]: returning 1 results for 'Lantern'"),
    };
    // Each search starts where the previous line was found, so the three lines must appear in this
    // order. Other lines may stand between them.
    qsizetype at = 0;
    for (const QString &line : expected) {
        at = log.indexOf(line, at);
        EXPECT_GE(at, 0) << line.toStdString() << "\n" << log.toStdString();
    }
}

TEST(WikidataSearchPlan, LabelFormsAndVoteOrder)
{
    const auto tv = WikidataSearchPlan::make(QStringLiteral("Blue blue BLUE"), SourceCategory::TV);
    // A form that differs from an earlier one only in letter case is not searched again.
    EXPECT_EQ(tv.labelSearchForms(), (QStringList{QStringLiteral("Blue blue BLUE"), QStringLiteral("Blue blue")}));
    // Q8 has a single vote and is left out. Q7 leads with three, and the tie at two is settled by
    // comparing ids as text: "Q10" sorts before "Q9" because 1 comes before 9, the reverse of
    // numeric order.
    EXPECT_EQ(wordVoteWinners({{QStringLiteral("Q9"), 2}, {QStringLiteral("Q10"), 2}, {QStringLiteral("Q7"), 3},
                               {QStringLiteral("Q8"), 1}}),
              (QStringList{QStringLiteral("Q7"), QStringLiteral("Q10"), QStringLiteral("Q9")}));
}
