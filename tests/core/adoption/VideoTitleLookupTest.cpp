/*
 * Checks the finding of a video's title by its id and the decision whether that title fits a local
 * file name. The text functions are tested directly; the fetch runs against a local server that
 * answers in place of the oEmbed endpoint. An empty title in a valid answer is kept apart from no
 * answer at all, which is an empty optional.
 */
#include "core/adoption/VideoTitleLookup.h"
#include "core/base/Endpoints.h"

#include "AdoptionTestSupport.h"
#include "LocalHttpServer.h"

#include <QNetworkAccessManager>
#include <gtest/gtest.h>

using namespace VideoTitleLookup;

// A match needs a shared word that says something. "recap 2019 of my day" and "Recap of 2019"
// share "recap"; "2019 of my day" and "Best of 2019" share just a number and a filler word, which
// do not count.
TEST(VideoTitleLookup, WhenATitleBelongsToAFileName)
{
    const struct
    {
        const char *filename;
        const char *title;
        bool expected;
    } cases[] = {
        {"cats_compilation.mp4", "Cats 2019", true},
        // Only the bracketed id and a date: no words of its own.
        {"[aB3dE5fG7hJ] (2024-01-15).mp4", "aB3dE5fG7hJ 2024", false},
        {"the-official-video [aB3dE5fG7hJ].mp4", "The Official Video", false},
        {"recap 2019 of my day.mp4", "Recap of 2019", true},
        {"2019 of my day.mp4", "Best of 2019", false},
        {"ok go live.mp4", "OK Go live at home", true},
        {"ok go.mp4", "OK Go", false},
        {"Trip-Recap_final.mov", "Trip recap", true},
        {"Fête à Paris.mp4", "FÊTE d'été", true},
        {"anything.mp4", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isLikelyYouTubeMatch(QString::fromUtf8(c.filename), QString::fromUtf8(c.title)), c.expected)
            << c.filename << " / " << c.title;
}

TEST(VideoTitleLookup, WordsOfAText)
{
    // Text is lower-cased and split at the hyphen, and accents stay. "The", "HD", "clip", "of" and
    // the bare number are dropped, which leaves two words.
    EXPECT_EQ(tokens(QStringLiteral("The HD clip of Café-Owners, 2024!")), (QSet<QString>{QStringLiteral("café"), QStringLiteral("owners")}));
    EXPECT_TRUE(tokens(QStringLiteral("na yt www http https 12345")).isEmpty());
}

TEST(VideoTitleLookup, IdOfASourceAddress)
{
    // The id ends at the ampersand, so the time parameter is not part of it.
    EXPECT_EQ(videoIdInAddress(QStringLiteral("https://www.youtube.com/watch?v=aB3dE5fG7hJ&t=3")), QStringLiteral("aB3dE5fG7hJ"));
    EXPECT_EQ(videoIdInAddress(QStringLiteral("https://youtu.be/aB3dE5fG7hJ")), QStringLiteral("aB3dE5fG7hJ"));
    EXPECT_EQ(videoIdInAddress(QStringLiteral("https://example.com/clip")), QString());
}

TEST(VideoTitleLookup, ParsedTitles)
{
    EXPECT_EQ(parseOEmbedTitle(R"({"title":"Cats","author_name":"x"})"), QStringLiteral("Cats"));
    // An empty title is still a title. Below, a number, an array and a text that is not JSON give
    // no value.
    EXPECT_EQ(parseOEmbedTitle(R"({"title":""})"), QStringLiteral(""));
    EXPECT_EQ(parseOEmbedTitle(R"({"title":3})"), std::nullopt);
    EXPECT_EQ(parseOEmbedTitle(R"(["title"])"), std::nullopt);
    EXPECT_EQ(parseOEmbedTitle("<html>"), std::nullopt);
}

// Both endpoints are redirected because the oEmbed request carries the watch page's address in its
// query.
class VideoTitleFetchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Endpoints::setOverride(Endpoint::OEmbed, m_server.url(QStringLiteral("/oembed")));
        Endpoints::setOverride(Endpoint::WatchPage, m_server.url(QStringLiteral("/watch")));
    }
    void TearDown() override { Endpoints::clearOverrides(); }

    std::optional<QString> fetch(const QString &id) { return awaitResult(fetchYouTubeTitle(m_network, id)); }

    LocalHttpServer m_server;
    QNetworkAccessManager m_network;
};

TEST_F(VideoTitleFetchTest, TheRequestNamesTheWatchPageUnescaped)
{
    m_server.setFile(QStringLiteral("/oembed"), R"({"title":"Cats"})");
    EXPECT_EQ(fetch(QStringLiteral("aB3dE5fG7h_")), QStringLiteral("Cats"));
    ASSERT_EQ(m_server.requests().size(), 1);
    // The watch address stands in the query with its colon, slashes and question mark as they are.
    // The ampersand after the id therefore starts the separate "format" parameter.
    EXPECT_EQ(m_server.requests().first(),
              QStringLiteral("GET /oembed?url=") + m_server.address(QStringLiteral("/watch"))
                  + QStringLiteral("?v=aB3dE5fG7h_&format=json"));

    // A text that is no id never reaches the query.
    EXPECT_EQ(fetch(QStringLiteral("a&b=c#defgh")), std::nullopt);
    // The count is still one. The refused text has 11 characters, just like the id above, so it is
    // its characters and not its length that rule it out.
    EXPECT_EQ(m_server.requests().size(), 1);
}

// The 404 row has a body that would parse, so it shows that the status is checked as well as the
// content.
TEST_F(VideoTitleFetchTest, AnswersAndTheirResults)
{
    const struct
    {
        int status;
        QByteArray body;
        std::optional<QString> expected;
    } cases[] = {
        {200, R"({"title":"Cats"})", QStringLiteral("Cats")},
        {200, R"({"title":""})", QStringLiteral("")},
        {404, R"({"title":"Cats"})", std::nullopt},
        {200, "Not JSON", std::nullopt},
        {200, R"([{"title":"Cats"}])", std::nullopt},
        {200, R"({"author_name":"x"})", std::nullopt},
    };
    for (const auto &c : cases) {
        // Replaces the answer at the same path, so each round sees its own status and body.
        m_server.setFile(QStringLiteral("/oembed"), c.body, c.status);
        EXPECT_EQ(fetch(QStringLiteral("aB3dE5fG7hJ")), c.expected) << c.status << " " << c.body.constData();
    }
}

TEST_F(VideoTitleFetchTest, AnUnreachableEndpointGivesNothing)
{
    Endpoints::setOverride(Endpoint::OEmbed, QUrl(QStringLiteral("http://127.0.0.1:1/oembed")));
    EXPECT_EQ(fetch(QStringLiteral("aB3dE5fG7hJ")), std::nullopt);
}
