/*
 * Checks the MusicBrainz client from its parts up to whole searches: the pacer that spaces
 * requests, the search expression, the reading of an answer, and then searchTracks() against a
 * local HTTP server. The search tests redirect the MusicBrainz endpoint to that server with an
 * override and clear it at the end. Requests and replies need a running event loop, so waiting is
 * done by processing events, in await() or with qWaitFor() directly.
 */
#include "WaitFor.h"

#include "core/sources/MusicBrainzService.h"

#include <QElapsedTimer>
#include <QTimeZone>

#include <gtest/gtest.h>

using std::chrono::milliseconds;

TEST(MusicBrainzServiceTest, PacerQueuesEachSlotBehindTheOneBefore)
{
    // The pacer is handed the time instead of reading a clock, so the waits can be compared
    // exactly.
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'000'000, QTimeZone::utc());
    MusicBrainzService::Pacer pacer;
    // reserve() returns how long the caller must wait for its slot, and slots lie 1000 ms apart.
    // The first is at t0, so a request at 300 waits 700 for the slot at 1000, and the next one
    // waits 1700 for the slot at 2000.
    EXPECT_EQ(pacer.reserve(t0), milliseconds(0));
    EXPECT_EQ(pacer.reserve(t0.addMSecs(300)), milliseconds(700));
    // a third request at the same moment queues behind the second
    EXPECT_EQ(pacer.reserve(t0.addMSecs(300)), milliseconds(1700));
    // By 5000 the next free slot, at 3000, has passed, so there is nothing to wait for.
    EXPECT_EQ(pacer.reserve(t0.addMSecs(5000)), milliseconds(0));
    // The timeout is in milliseconds, so a stalled transfer is given up after 20 seconds.
    EXPECT_EQ(MusicBrainzService().network().transferTimeout(), 20000);
}

// --- The recording search ----------------------------------------------------------------------

#include "core/base/Endpoints.h"
#include "LocalHttpServer.h"

#include <QTest>

namespace {

// A recording of the answer: id and title, with the other fields as given.
QByteArray recordingJson(const QString &id, int score, const QByteArray &rest = {})
{
    // The extra fields are pasted in unchanged before the closing brace, so rest must begin with
    // its own comma. The id goes in without escaping and also forms the title: id "a" gives "Song
    // a".
    return "{\"id\":\"" + id.toUtf8() + "\",\"title\":\"Song " + id.toUtf8() + "\",\"score\":"
           + QByteArray::number(score) + rest + "}";
}

template <typename T>
T await(QFuture<T> future)
{
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(QTest::qWaitFor([&future] { return future.isFinished(); }, kEventLimitMs));
    // result() rethrows an exception stored in the future, so this helper suits searches that are
    // meant to succeed. The failing ones below wait first and check the exception separately.
    return future.result();
}

} // namespace

TEST(MusicBrainzServiceTest, SearchExpression)
{
    // Both texts are trimmed and lose their double quotes, which would end the phrase early. A
    // backslash is doubled, as it would otherwise escape the closing quote. A hint of blanks drops
    // the whole AND part, while a query of nothing but quotes still leaves an empty phrase.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"Song", "  Band ", "recording:\"Song\" AND (artist:\"Band\" OR release:\"Band\")"},
        {"Song", " \t\n", "recording:\"Song\""},
        {" Say \"Hi\" ", "", "recording:\"Say Hi\""},
        {"\"\"", "The \"B\"", "recording:\"\" AND (artist:\"The B\" OR release:\"The B\")"},
        {"back\\", "", "recording:\"back\\\\\""},
    };
    for (const auto &[query, hint, expected] : cases)
        EXPECT_EQ(MusicBrainzService::searchExpression(QString::fromUtf8(query), QString::fromUtf8(hint)),
                  QString::fromUtf8(expected))
            << query;
}

TEST(MusicBrainzServiceTest, ReadsRecordingsSortedByScore)
{
    // Each recording covers one kind of gap. In "a" the first credit has its own name, the second
    // only the artist's name and the third neither, which gives "A, C". It also has two releases,
    // of which the first supplies album and label.
    const QByteArray body =
        "{\"recordings\":["
        + recordingJson(QStringLiteral("a"), 100,
                        ",\"artist-credit\":[{\"name\":\"A\"},{\"artist\":{\"name\":\"C\"}},{\"joinphrase\":\"&\"}],"
                        "\"first-release-date\":\"1999-05-01\",\"length\":215000,"
                        "\"releases\":[{\"title\":\"First\",\"date\":\"2010\",\"label-info\":[{\"label\":{\"name\":\"L\"}}]},"
                        "{\"title\":\"Second\"}]")
        + "," + recordingJson(QStringLiteral("b"), 87, ",\"releases\":[{\"title\":\"Rel\",\"date\":\"2005-02\"}]") + ","
        + recordingJson(QStringLiteral("c"), 100, ",\"first-release-date\":\"19xx\"") + ","
        + recordingJson(QStringLiteral("d"), 50, ",\"first-release-date\":\"199\",\"length\":\"long\"") + ","
        + "{\"id\":\"e\",\"score\":99}," // no title: left out
        + "{\"id\":\"f\",\"title\":\"No score\"}]}";
    const QList<MusicBrainzService::TrackResult> tracks = MusicBrainzService::readRecordings(body);
    QStringList ids;
    for (const auto &track : tracks)
        ids.append(track.id);
    // Sorted by score from high to low: 100, 100, 87, 50 and 0. Recordings a and c tie and keep
    // the order of the answer.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("f")}));
    const MusicBrainzService::TrackResult &a = tracks.at(0);
    EXPECT_EQ(a.title, QStringLiteral("Song a"));
    EXPECT_EQ(a.artist, QStringLiteral("A, C"));
    EXPECT_EQ(a.album, QStringLiteral("First"));
    // The recording's own first release date wins over the 2010 of its first release, and only the
    // year is taken from it.
    EXPECT_EQ(a.year, QStringLiteral("1999"));
    EXPECT_EQ(a.label, QStringLiteral("L"));
    EXPECT_EQ(a.durationMs, 215000);
    EXPECT_EQ(tracks.at(1).year, QString()); // 19xx
    EXPECT_EQ(tracks.at(2).year, QStringLiteral("2005")); // the release's date stands in
    EXPECT_EQ(tracks.at(2).album, QStringLiteral("Rel"));
    EXPECT_TRUE(tracks.at(2).label.isEmpty());
    // Three digits are accepted as a year, unlike "19xx", which gives none.
    EXPECT_EQ(tracks.at(3).year, QStringLiteral("199"));
    // A length that is text and not a number leaves the duration unset.
    EXPECT_FALSE(tracks.at(3).durationMs);
    // A missing score counts as 0, which puts the recording last but does not drop it.
    EXPECT_EQ(tracks.at(4).score, 0);
    EXPECT_TRUE(tracks.at(4).album.isEmpty());

    // Valid JSON without a recordings list means no results. Only a body that cannot be parsed as
    // JSON is an error.
    EXPECT_TRUE(MusicBrainzService::readRecordings("[1,2]").isEmpty());
    EXPECT_TRUE(MusicBrainzService::readRecordings("{\"error\":\"x\"}").isEmpty());
    EXPECT_THROW(MusicBrainzService::readRecordings("<html>busy</html>"), MusicBrainzError);
}

TEST(MusicBrainzServiceTest, SearchesTheLocalServer)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    Endpoints::setOverride(Endpoint::MusicBrainz, server.url());
    // The better score comes second in the answer, so finding "y" first below shows that a search
    // returns sorted results.
    QByteArray answer = "{\"recordings\":[" + recordingJson(QStringLiteral("x"), 90) + "," + recordingJson(QStringLiteral("y"), 95) + "]}";
    server.setHandler(QStringLiteral("/ws/2/recording"), [&answer](const LocalHttpServer::Request &) {
        return LocalHttpServer::Response{200, answer};
    });
    MusicBrainzService service;

    // Blanks and line breaks alone send nothing.
    EXPECT_TRUE(await(service.searchTracks(QStringLiteral(" \n\t"), QString(), 12)).isEmpty());
    EXPECT_TRUE(server.received().isEmpty());

    const QList<MusicBrainzService::TrackResult> tracks =
        await(service.searchTracks(QStringLiteral("C++ & Co"), QStringLiteral("Band"), 12));
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks.at(0).id, QStringLiteral("y"));
    ASSERT_EQ(server.received().size(), 1);
    const LocalHttpServer::Request request = server.received().at(0);
    // The query has to be percent-encoded on its way out: a bare "&" would end the parameter, and
    // a "+" may be read as a blank.
    EXPECT_EQ(request.queryValue(QStringLiteral("query")),
              QStringLiteral("recording:\"C++ & Co\" AND (artist:\"Band\" OR release:\"Band\")"));
    EXPECT_EQ(request.queryValue(QStringLiteral("fmt")), QStringLiteral("json"));
    EXPECT_EQ(request.queryValue(QStringLiteral("limit")), QStringLiteral("12"));
    EXPECT_TRUE(request.headers.value("user-agent").startsWith("Corvantis/1.0 ("));

    // A server error and an answer that is no JSON both fail the search.
    server.setHandler(QStringLiteral("/ws/2/recording"), [](const LocalHttpServer::Request &) {
        return LocalHttpServer::Response{500, "{\"error\":\"down\"}"};
    });
    // Not passed to await(), whose result() would throw outside the EXPECT_THROW.
    QFuture<QList<MusicBrainzService::TrackResult>> failed = service.searchTracks(QStringLiteral("x"), QString(), 12);
    EXPECT_TRUE(QTest::qWaitFor([&failed] { return failed.isFinished(); }, kEventLimitMs));
    EXPECT_THROW(failed.waitForFinished(), MusicBrainzError);
    // The status is 200 this time, so the failure has to come from reading the body.
    answer = "<html>busy</html>";
    server.setHandler(QStringLiteral("/ws/2/recording"), [&answer](const LocalHttpServer::Request &) {
        return LocalHttpServer::Response{200, answer, "text/html"};
    });
    QFuture<QList<MusicBrainzService::TrackResult>> notJson = service.searchTracks(QStringLiteral("x"), QString(), 12);
    EXPECT_TRUE(QTest::qWaitFor([&notJson] { return notJson.isFinished(); }, kEventLimitMs));
    EXPECT_THROW(notJson.waitForFinished(), MusicBrainzError);
    // The override would otherwise go on pointing at a server that ends with this test.
    Endpoints::clearOverrides();
}

TEST(MusicBrainzServiceTest, EveryInstanceKeepsOneSecondBetweenRequests)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    Endpoints::setOverride(Endpoint::MusicBrainz, server.url());
    QElapsedTimer sinceFirstCall;
    QList<qint64> arrivals;
    server.setHandler(QStringLiteral("/ws/2/recording"), [&](const LocalHttpServer::Request &) {
        // Milliseconds since just before the first call. The checks below ask for at least 950 for
        // the second request and 1900 for the third.
        arrivals.append(sinceFirstCall.elapsed());
        return LocalHttpServer::Response{200, "{\"recordings\":[]}"};
    });
    // Separate from the shared service, so its request is held back only if both instances draw on
    // the same pacer. Slots taken by an earlier test can only delay the arrivals, which the lower
    // bounds allow.
    MusicBrainzService sheets;
    // Two calls that overlap on the shared service, then one from another instance; the
    // trailing backslash stays inside its phrase.
    sinceFirstCall.start();
    auto first = MusicBrainzService::shared().searchTracks(QStringLiteral("one\\"), QString(), 12);
    auto second = MusicBrainzService::shared().searchTracks(QStringLiteral("two"), QString(), 12);
    auto third = sheets.searchTracks(QStringLiteral("three"), QString(), 12);
    await(first);
    await(second);
    await(third);
    // Asserted, since the checks that follow read the arrivals and the first received request by
    // index.
    ASSERT_EQ(arrivals.size(), 3);
    // The service sends a second apart (the pacer's own test holds it to the millisecond), so the
    // n-th request cannot arrive before about n seconds have passed since the first call (a timer
    // may fire a little early); a busy machine only makes it later.
    for (qsizetype i = 1; i < arrivals.size(); ++i)
        EXPECT_GE(arrivals.at(i), 950 * i) << i;
    for (const LocalHttpServer::Request &request : server.received())
        EXPECT_TRUE(request.headers.value("user-agent").startsWith("Corvantis/1.0 ("));
    // Requests leave in the order of the calls, so the first one received carries the first query.
    // Its single backslash arrives doubled, with the closing quote intact.
    EXPECT_EQ(server.received().at(0).queryValue(QStringLiteral("query")), QStringLiteral("recording:\"one\\\\\""));
    Endpoints::clearOverrides();
}
