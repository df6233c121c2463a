/*
 * Pins down how a stock page yields a title: the parser runs on literal page texts, and the fetch
 * runs against a local HTTP server. The fetch fixture redirects the StockAgency endpoint to that
 * server in SetUp and clears the redirect in TearDown, so a fetch goes through URL building,
 * request and parsing without leaving the machine. An empty optional stands for "no title found"
 * throughout.
 */
#include "core/adoption/StockTitleLookup.h"
#include "core/base/Endpoints.h"

#include "AdoptionTestSupport.h"
#include "LocalHttpServer.h"

#include <QNetworkAccessManager>
#include <gtest/gtest.h>

using namespace StockTitleLookup;

// A caption needs more than 5 characters to win: "Storms" (6) is taken, while "Storm" (5) gives
// way to the title, which then loses its agency suffix.
TEST(StockTitleLookup, TitlesOfPages)
{
    const struct
    {
        const char *what;
        const char *page;
        std::optional<QString> expected;
    } cases[] = {
        {"caption of 6 characters wins over the title",
         R"(<title>Page - Getty Images</title>{"caption":"Storms","x":1})", QStringLiteral("Storms")},
        {"caption of 5 characters gives way to the title",
         R"(<title>Harbour at dawn Stock Photo - Getty Images</title>{"caption":"Storm"})", QStringLiteral("Harbour at dawn")},
        {"caption without a closing quote", R"(<title>T1 - Getty Images</title>{"caption":"Storm over the bay)",
         QStringLiteral("T1")},
        {"escaped quote ends the caption at its backslash", R"({"caption":"Storm \"Ida\" hits"})",
         QStringLiteral("Storm \\")},
        {"the longer suffix goes whole", "<title>Waves Stock Footage Video - Getty Images</title>", QStringLiteral("Waves")},
        {"only the first suffix in order goes", "<title>Waves - Getty Images Stock Photo - Getty Images</title>",
         QStringLiteral("Waves - Getty Images")},
        {"no suffix: as it stands, untrimmed", "<title> Waves &amp; rocks </title>", QStringLiteral(" Waves &amp; rocks ")},
        {"a title that is only the suffix", "<title> - Getty Images</title>", std::nullopt},
        {"closing tag first", "</title><title>Waves", std::nullopt},
        {"no title", "<html></html>", std::nullopt},
    };
    // The comparison is between optionals, so an empty string in place of std::nullopt would fail
    // the row.
    for (const auto &c : cases)
        EXPECT_EQ(parseGettyTitle(QString::fromUtf8(c.page)), c.expected) << c.what;
}

TEST(StockTitleLookup, OnlyTheAgencysOwnSpellingsAreLookedUp)
{
    // The spellings compare with their case, which is why the lower-case form is refused below.
    EXPECT_TRUE(isAgencyProvider(QStringLiteral("Getty Images")));
    EXPECT_TRUE(isAgencyProvider(QStringLiteral("Gettyimages")));
    EXPECT_FALSE(isAgencyProvider(QStringLiteral("getty images")));
    EXPECT_FALSE(isAgencyProvider(QStringLiteral("iStock")));
}

class StockTitleFetchTest : public ::testing::Test
{
protected:
    // The override is held outside the fixture, so it has to be cleared again or it would reach
    // later tests.
    void SetUp() override { Endpoints::setOverride(Endpoint::StockAgency, m_server.url(QStringLiteral("/site"))); }
    void TearDown() override { Endpoints::clearOverrides(); }

    std::optional<QString> fetch(const QString &id) { return awaitResult(fetchGettyTitle(m_network, id)); }

    LocalHttpServer m_server;
    QNetworkAccessManager m_network;
};

TEST_F(StockTitleFetchTest, ThePageIsAskedForAsABrowserWould)
{
    // The path is the override's "/site" followed by "detail/" and the id.
    m_server.setFile(QStringLiteral("/site/detail/123456"), "<title>Waves Stock Photo - Getty Images</title>", 200,
                     "text/html");
    EXPECT_EQ(fetch(QStringLiteral("123456")), QStringLiteral("Waves"));
    ASSERT_EQ(m_server.received().size(), 1);
    const LocalHttpServer::Request request = m_server.received().first();
    EXPECT_EQ(request.headers.value("user-agent"), QByteArray("Mozilla/5.0"));

    // The id is one path segment, whatever it holds.
    EXPECT_EQ(fetch(QStringLiteral("1/../x?y")), std::nullopt);
    // Slashes and the question mark are percent-encoded while the dots stay, so the id can neither
    // climb out of "detail" nor start a query.
    EXPECT_EQ(m_server.requests().last(), QStringLiteral("GET /site/detail/1%2F..%2Fx%3Fy"));
}

TEST_F(StockTitleFetchTest, AnErrorPageStillGivesItsCaption)
{
    // The body is parsed whatever the status, so a 404 page with a caption still gives a title.
    m_server.setFile(QStringLiteral("/site/detail/1"), R"({"caption":"Flooded streets"})", 404, "text/html");
    EXPECT_EQ(fetch(QStringLiteral("1")), QStringLiteral("Flooded streets"));
    // These two bytes are not valid UTF-8; the page gives no title although the tags are there.
    m_server.setFile(QStringLiteral("/site/detail/2"), "<title>\xff\xfe</title>", 200, "text/html");
    EXPECT_EQ(fetch(QStringLiteral("2")), std::nullopt);
}

TEST_F(StockTitleFetchTest, AnUnreachableSiteGivesNothing)
{
    // Replaces the address set in SetUp with a port where no server is expected, so the connection
    // itself fails.
    Endpoints::setOverride(Endpoint::StockAgency, QUrl(QStringLiteral("http://127.0.0.1:1")));
    EXPECT_EQ(fetch(QStringLiteral("1")), std::nullopt);
}
