/*
 * Runs the details fetch against a local test server and checks which claims end up in which draft
 * field for music, TV and games. Each test calls serve() to install the answers for item Q1 and
 * the items it links to, then fetches through the service, and finally inspects both the draft and
 * the requests the server recorded. The recorded requests matter as much as the draft, since they
 * show which linked items were looked up and in what order. The year rule is tested directly,
 * without a server.
 */
#include "WikidataTestServer.h"

namespace {

// Item claims carry a numeric-id in the value object; a date carries a time string there instead,
// which is why it needs its own builder.
QJsonObject timeClaim(const QString &time)
{
    return QJsonObject{{QStringLiteral("mainsnak"),
                        QJsonObject{{QStringLiteral("datavalue"),
                                     QJsonObject{{QStringLiteral("value"), QJsonObject{{QStringLiteral("time"), time}}}}}}}};
}

} // namespace

class WikidataDetailsTest : public WikidataTestServer
{
protected:
    // Serves the item `Q1` with these claims, and the labels of linked items Q10... from `labels`.
    void serve(const QJsonObject &claims, const QHash<QString, QString> &labels)
    {
        // The lambda is stored and runs when requests arrive, after serve() has returned, so it
        // captures copies of both arguments. An id missing from the labels is answered with an
        // empty object: the item is present in the answer but has no label.
        entities = [claims, labels](const Request &request) {
            QJsonObject found;
            for (const QString &id : idsRequested(request)) {
                if (id == u"Q1")
                    found.insert(id, entity(QStringLiteral("The Item"), QString(), {}, claims));
                else if (labels.contains(id))
                    found.insert(id, entity(labels.value(id), QString()));
                else
                    found.insert(id, QJsonObject{});
            }
            return entitiesAnswer(found);
        };
    }

    // Only requests whose props is exactly "labels" count, which leaves out the item request with
    // its "claims|labels". Each entry is the raw ids parameter, so a request for several ids would
    // show up as one string.
    QStringList labelRequests() const
    {
        QStringList ids;
        for (const Request &request : requestsFor(QStringLiteral("wbgetentities"))) {
            if (request.queryValue(QStringLiteral("props")) == u"labels")
                ids.append(request.queryValue(QStringLiteral("ids")));
        }
        return ids;
    }
};

TEST(WikidataDetailsRules, YearOfAPublicationDate)
{
    // A year needs a plus sign and four digits after it. "+12345" therefore gives its first four
    // digits, "1234", while "+199-" has only three before the dash and gives nothing, as does a
    // date with a minus sign.
    const std::pair<const char *, const char *> cases[] = {
        {"+1999-05-01T00:00:00Z", "1999"},
        {"-0500-00-00T00:00:00Z", ""},
        {"+12345-01-01T00:00:00Z", "1234"},
        {"+199-01-01T00:00:00Z", ""},
        {"", ""},
    };
    for (const auto &[time, year] : cases)
        EXPECT_EQ(WikidataDetailsRules::yearOf(QString::fromUtf8(time)), QString::fromUtf8(year)) << time;
}

TEST_F(WikidataDetailsTest, MusicNamesThePerformerAndNeverFetchesTheComposer)
{
    // P86 is served with a resolvable label on purpose: if the composer were looked up, Q11 would
    // appear among the label requests checked below.
    serve({{QStringLiteral("P175"), QJsonArray{itemClaim(10)}},
           {QStringLiteral("P86"), QJsonArray{itemClaim(11)}},
           {QStringLiteral("P361"), QJsonArray{itemClaim(12)}},
           {QStringLiteral("P264"), QJsonArray{itemClaim(13)}},
           {QStringLiteral("P577"), QJsonArray{timeClaim(QStringLiteral("+2001-02-03T00:00:00Z"))}}},
          {{QStringLiteral("Q10"), QStringLiteral("Performer")},
           {QStringLiteral("Q11"), QStringLiteral("Composer")},
           {QStringLiteral("Q12"), QStringLiteral("Album")},
           {QStringLiteral("Q13"), QStringLiteral("Label")}});
    const WikidataDetails details =
        resultOf(service().fetchDetailsWithPlatforms(QStringLiteral("Q1"), SourceCategory::Music));
    EXPECT_EQ(details.draft.category, SourceCategory::Music);
    EXPECT_EQ(details.draft.title, QStringLiteral("The Item"));
    EXPECT_EQ(details.draft.year, QStringLiteral("2001"));
    EXPECT_EQ(details.draft.wikidataId, QStringLiteral("Q1"));
    EXPECT_EQ(details.draft.creator, QStringLiteral("Performer"));
    EXPECT_EQ(details.draft.album, QStringLiteral("Album"));
    EXPECT_EQ(details.draft.provider, QStringLiteral("Label"));
    EXPECT_TRUE(details.platforms.isEmpty());
    // One label at a time, in the order the fields are read.
    EXPECT_EQ(labelRequests(), (QStringList{QStringLiteral("Q10"), QStringLiteral("Q12"), QStringLiteral("Q13")}));
    const Request item = requestsFor(QStringLiteral("wbgetentities")).first();
    EXPECT_EQ(item.queryValue(QStringLiteral("props")), QStringLiteral("claims|labels"));
    EXPECT_EQ(item.queryValue(QStringLiteral("languages")), QStringLiteral("en"));
}

TEST_F(WikidataDetailsTest, TvFillsOnlyTheStudio)
{
    serve({{QStringLiteral("P57"), QJsonArray{itemClaim(10)}}, {QStringLiteral("P272"), QJsonArray{itemClaim(11)}}},
          {{QStringLiteral("Q10"), QStringLiteral("Director")}, {QStringLiteral("Q11"), QStringLiteral("Studio")}});
    const OriginalSourceDraft draft = resultOf(service().fetchDetails(QStringLiteral("Q1"), SourceCategory::TV));
    // Comparing whole drafts means a field filled by mistake fails the test too. The director
    // claim is served with a label, so an empty creator is a choice made for TV and not a lack of
    // data.
    OriginalSourceDraft expected;
    expected.category = SourceCategory::TV;
    expected.title = QStringLiteral("The Item");
    expected.wikidataId = QStringLiteral("Q1");
    expected.studio = QStringLiteral("Studio");
    EXPECT_EQ(draft, expected);
    EXPECT_EQ(labelRequests(), QStringList{QStringLiteral("Q11")});
}

TEST_F(WikidataDetailsTest, AGameNamesEveryPlatformWithAnEnglishLabel)
{
    serve({{QStringLiteral("P178"), QJsonArray{itemClaim(10)}},
           {QStringLiteral("P400"), QJsonArray{itemClaim(20), itemClaim(21), itemClaim(22)}}},
          {{QStringLiteral("Q10"), QStringLiteral("Developer")},
           {QStringLiteral("Q20"), QStringLiteral("PC")},
           {QStringLiteral("Q22"), QStringLiteral("Switch")}});
    const WikidataDetails details =
        resultOf(service().fetchDetailsWithPlatforms(QStringLiteral("Q1"), SourceCategory::Game));
    EXPECT_EQ(details.draft.developer, QStringLiteral("Developer"));
    EXPECT_EQ(details.draft.platform, QStringLiteral("PC"));
    // Q21 has a claim but no entry in the served labels, so it drops out of the list, and the
    // remaining names keep claim order. The draft itself takes just the first platform.
    EXPECT_EQ(details.platforms, (QStringList{QStringLiteral("PC"), QStringLiteral("Switch")}));
    // By index 3 the item has been read, and the platform claims are then read again on their own.
    // Claims have no language, and isNull is stricter than isEmpty: an empty but non-null value
    // would fail here.
    const Request platforms = requestsFor(QStringLiteral("wbgetentities")).at(3);
    EXPECT_EQ(platforms.queryValue(QStringLiteral("props")), QStringLiteral("claims"));
    EXPECT_TRUE(platforms.queryValue(QStringLiteral("languages")).isNull());
}

TEST_F(WikidataDetailsTest, AFailedItemRequestFailsTheDetails)
{
    // The item request is the one whose failure must reach the caller, because without it there is
    // neither a title nor any claim to follow.
    entities = [](const Request &) { return html(); };
    EXPECT_FALSE(failureOf(service().fetchDetailsWithPlatforms(QStringLiteral("Q1"), SourceCategory::FilmTV)).isEmpty());
}
