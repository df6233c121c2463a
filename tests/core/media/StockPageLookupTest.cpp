/*
 * Fetches stock pages from a local server in place of the real sites and checks what comes back.
 * The fixture points both endpoints at that server; a test then places a page, starts a fetch and
 * waits on its future, which holds the details read from the page or nothing. The server's request
 * log shows what was really sent.
 */
#include "WaitFor.h"
#include "LocalHttpServer.h"

#include "core/base/Endpoints.h"
#include "core/media/StockPageLookup.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace ImageMetadata;
using namespace std::chrono_literals;

namespace {

const QByteArray gettyPage = "<script data-component='AssetDetail'>"
                             "{\"asset\": {\"title\": \"Harbour\", \"artist\": \"Ana\"}}</script>";
const QByteArray unsplashPage = "<title>Harbour photo</title>"
                                "<meta name=\"twitter:title\" content=\"Photo by Ana on Unsplash\">";

class StockPageLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qunsetenv("CORVANTIS_ENDPOINTS");
        ASSERT_TRUE(m_server.isListening());
        Endpoints::setOverride(Endpoint::StockAgency, m_server.url());
        // The "/site" prefix shows that a path in the base address is kept: photos are asked for
        // under "/site/photos/".
        Endpoints::setOverride(Endpoint::FreePhotoSite, m_server.url(QStringLiteral("/site")));
    }
    // The overrides are not tied to the fixture object and would reach into the next test.
    void TearDown() override { Endpoints::clearOverrides(); }

    template<typename T>
    static T resultOf(QFuture<T> future)
    {
        // qWaitFor handles events while it waits, so network work on this thread can go on;
        // calling result() at once would block it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, kEventLimitMs));
        return future.result();
    }

    LocalHttpServer m_server;
};

} // namespace

TEST_F(StockPageLookupTest, GettyReadsEveryStatusBelowFourHundred)
{
    const std::pair<int, bool> statuses[] = {{200, true}, {399, true}, {400, false}, {503, false}};
    for (const auto &[status, read] : statuses) {
        const QString id = QString::number(1000 + status);
        m_server.setFile(QStringLiteral("/detail/") + id, gettyPage, status, "text/html");
        const auto info = resultOf(fetchGettyInfo(id));
        EXPECT_EQ(info.has_value(), read) << status;
        if (info) {
            EXPECT_EQ(info->title, QStringLiteral("Harbour"));
        }
    }
    EXPECT_EQ(m_server.received().value(0).headers.value("user-agent"),
              "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36");
}

TEST_F(StockPageLookupTest, UnsplashReadsOnlyStatusTwoHundred)
{
    const std::pair<int, bool> statuses[] = {{200, true}, {204, false}, {301, false}, {404, false}};
    for (const auto &[status, read] : statuses) {
        const QString id = QStringLiteral("Qx7Lm") + QString::number(status);
        m_server.setFile(QStringLiteral("/site/photos/") + id, unsplashPage, status, "text/html");
        const auto info = resultOf(fetchUnsplashInfo(id));
        EXPECT_EQ(info.has_value(), read) << status;
        if (info) {
            // The title "Harbour photo" loses its last word, and the creator is cut out of "Photo
            // by Ana on Unsplash".
            EXPECT_EQ(*info, (UnsplashInfo{QStringLiteral("Harbour"), QStringLiteral("Ana"), QStringLiteral(""), {}}));
        }
    }
    EXPECT_EQ(m_server.received().value(0).headers.value("user-agent"),
              "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
              "(KHTML, like Gecko) Version/17.6 Safari/605.1.15");
}

TEST_F(StockPageLookupTest, BodyThatIsNotUtf8GivesNothing)
{
    // 0xE9 opens a three-byte sequence in UTF-8, and the space after it cannot continue one.
    // Status and title would do otherwise, so only the encoding can cause the miss.
    m_server.setFile(QStringLiteral("/site/photos/latin"), "<title>Caf\xe9 photo</title>", 200);
    EXPECT_FALSE(resultOf(fetchUnsplashInfo(QStringLiteral("latin"))));
}

TEST_F(StockPageLookupTest, SilentServerGivesNothingAfterTheTimeout)
{
    m_server.setSilent(QStringLiteral("/detail/77"));
    EXPECT_FALSE(resultOf(fetchGettyInfo(QStringLiteral("77"), 300ms)));
    // A single logged request: the timeout does not lead to a second try.
    EXPECT_EQ(m_server.requests(), QStringList{QStringLiteral("GET /detail/77")});
}

TEST_F(StockPageLookupTest, AssetNumberIsOneEscapedPathSegment)
{
    m_server.setFile(QStringLiteral("/site/photos/a%3Fb%23c%2F..%25"), unsplashPage, 200);
    EXPECT_TRUE(resultOf(fetchUnsplashInfo(QStringLiteral("a?b#c/..%"))));

    // No id, "." and ".." make no request at all.
    for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        EXPECT_FALSE(resultOf(fetchUnsplashInfo(id))) << id.toStdString();
        EXPECT_FALSE(resultOf(fetchGettyInfo(id))) << id.toStdString();
    }
    // The log still holds only the first fetch, so the six calls in the loop sent nothing.
    EXPECT_EQ(m_server.requests(),
              QStringList{QStringLiteral("GET /site/photos/a%3Fb%23c%2F..%25")});
}
