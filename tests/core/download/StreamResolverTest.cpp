#include "WaitFor.h"
#include "LocalHttpServer.h"

#include "core/base/AddressAdmission.h"
#include "core/base/Endpoints.h"
#include "core/download/StreamResolver.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct AddressCase
{
    const char *input;
    const char *expected; // nullptr: nothing
};

// Checks every case of a table against a function that builds an address from text.
void expectAddresses(std::initializer_list<AddressCase> cases,
                     const std::function<std::optional<QUrl>(const QString &)> &build)
{
    for (const AddressCase &c : cases) {
        const auto built = build(QString::fromUtf8(c.input));
        const auto text = built ? std::optional<QString>(built->toString(QUrl::FullyEncoded))
                                : std::nullopt;
        const auto expected = c.expected ? std::optional<QString>(QString::fromUtf8(c.expected))
                                         : std::nullopt;
        EXPECT_EQ(text, expected) << c.input;
    }
}

class StreamResolverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qunsetenv("CORVANTIS_ENDPOINTS");
        Endpoints::clearOverrides();
    }
    void TearDown() override { Endpoints::clearOverrides(); }
};

} // namespace

TEST_F(StreamResolverTest, PostAddressGivesThePostApiOnItsOwnHost)
{
    expectAddresses({
        {"https://writer.substack.com/p/some-post", "https://writer.substack.com/api/v1/posts/some-post"},
        {"https://writer.substack.com/p/some-post/comments", "https://writer.substack.com/api/v1/posts/some-post"},
        {"http://127.0.0.1:8080/p/a?utm=1#top", "http://127.0.0.1:8080/api/v1/posts/a"},
        {"https://user:secret@news.example/p/a", "https://news.example/api/v1/posts/a"},
        {"https://news.example/p/a%2F..%2F..%2Fadmin", "https://news.example/api/v1/posts/a%2F..%2F..%2Fadmin"},
        {"https://news.example/p/..", nullptr},
        {"https://news.example/p/%2E%2E", nullptr},
        {"https://news.example/some-post", nullptr},
        {"https://news.example/s/x/y", nullptr},
        {"https://news.example/p", nullptr},
        {"ftp://news.example/p/a", nullptr},
        {"/p/a", nullptr},
        {"https://news.example/p/a b", nullptr},
        {"", nullptr},
    }, StreamResolver::postApiURL);
}

TEST_F(StreamResolverTest, UploadIdIsEscapedIntoOnePathSegment)
{
    expectAddresses({
        {"abc-123", "https://substack.com/api/v1/video/upload/abc-123/src"},
        {"../../admin", "https://substack.com/api/v1/video/upload/..%2F..%2Fadmin/src"},
        {"a?b#c d", "https://substack.com/api/v1/video/upload/a%3Fb%23c%20d/src"},
        {"%2e%2e", "https://substack.com/api/v1/video/upload/%252e%252e/src"},
        {"..", nullptr},
        {".", nullptr},
        {"", nullptr},
    }, StreamResolver::sourceURL);
}

TEST_F(StreamResolverTest, OnlyTheServiceHostOrItsSubDomainsCount)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://stream.mux.com/abc.m3u8?token=1", true},
        {"https://mux.com/abc", true},
        {"https://STREAM.MUX.COM/abc", true},
        {"https://evilmux.com/abc", false},
        {"https://stream.mux.com.evil.example/abc", false},
        {"https://evil.example/?next=stream.mux.com", false},
        {"https://evil.example/stream.mux.com/abc", false},
    };
    for (const auto &[address, expected] : cases)
        EXPECT_EQ(StreamResolver::isStreamingAddress(QUrl(QString::fromUtf8(address))), expected)
            << address;
}

TEST_F(StreamResolverTest, ReadsTheUploadIdOnlyAsText)
{
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {R"({"video_upload_id":"v-1","title":"x"})", QStringLiteral("v-1")},
        {R"({"video_upload_id":42})", std::nullopt},
        {R"({"video_upload_id":null})", std::nullopt},
        {R"({"title":"x"})", std::nullopt},
        {R"([{"video_upload_id":"v-1"}])", std::nullopt},
        {"<html>", std::nullopt},
    };
    for (const auto &[body, expected] : cases)
        EXPECT_EQ(StreamResolver::videoUploadId(body), expected) << body.toStdString();
}

// The post and the platform's video API are served on 127.0.0.1; the streaming service is the
// same server reached as "localhost", so its host differs from the platform's.
class StreamResolverNetworkTest : public StreamResolverTest
{
protected:
    void SetUp() override
    {
        StreamResolverTest::SetUp();
        // Its redirects lead from one local host to another, which only a test may allow.
        AddressAdmission::setLocalAddressesAllowed(true);
        ASSERT_TRUE(m_server.isListening());
        Endpoints::setOverride(Endpoint::PublishingApi, m_server.url());
        Endpoints::setOverride(Endpoint::StreamingService, QUrl(QStringLiteral("http://localhost")));
        m_server.setFile(QStringLiteral("/api/v1/posts/a-post"), R"({"video_upload_id":"v1"})");
    }

    void TearDown() override
    {
        AddressAdmission::setLocalAddressesAllowed(false);
        StreamResolverTest::TearDown();
    }

    QString streamAddress() const
    {
        return QStringLiteral("http://localhost:%1/v1.m3u8?token=abc").arg(m_server.port());
    }

    std::optional<QString> resolve(const QString &postURL)
    {
        auto future = StreamResolver::fetchSubstackMuxURL(postURL, QStringLiteral("12345"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, kEventLimitMs));
        return future.result();
    }

    QString post() const { return m_server.address(QStringLiteral("/p/a-post")); }

    LocalHttpServer m_server;
};

TEST_F(StreamResolverNetworkTest, FollowsTheRedirectToTheStreamingService)
{
    m_server.setRedirect(QStringLiteral("/api/v1/video/upload/v1/src"), streamAddress());
    m_server.setFile(QStringLiteral("/v1.m3u8"), "#EXTM3U\n");
    EXPECT_EQ(resolve(post()), streamAddress());
    EXPECT_EQ(m_server.requests(),
              QStringList({QStringLiteral("GET /api/v1/posts/a-post"), QStringLiteral("HEAD /api/v1/video/upload/v1/src"),
                           QStringLiteral("HEAD /v1.m3u8?token=abc")}));
}

TEST_F(StreamResolverNetworkTest, IgnoresTheStatusOfThePostApi)
{
    m_server.setFile(QStringLiteral("/api/v1/posts/a-post"), R"({"video_upload_id":"v1"})", 404);
    m_server.setRedirect(QStringLiteral("/api/v1/video/upload/v1/src"), streamAddress());
    m_server.setFile(QStringLiteral("/v1.m3u8"), "#EXTM3U\n");
    EXPECT_EQ(resolve(post()), streamAddress());
}

TEST_F(StreamResolverNetworkTest, AnswersNothingOffTheStreamingService)
{
    // Answered by the platform itself, without a redirect.
    m_server.setFile(QStringLiteral("/api/v1/video/upload/v1/src"), {});
    EXPECT_FALSE(resolve(post()));

    // Redirected elsewhere, with the service's name only in the query.
    m_server.setRedirect(QStringLiteral("/api/v1/video/upload/v1/src"),
                         m_server.address(QStringLiteral("/elsewhere?to=localhost")));
    m_server.setFile(QStringLiteral("/elsewhere"), {});
    EXPECT_FALSE(resolve(post()));
}

TEST_F(StreamResolverNetworkTest, AnswersNothingWhenThePostNamesNoVideo)
{
    m_server.setFile(QStringLiteral("/api/v1/posts/array"), R"([{"video_upload_id":"v1"}])");
    m_server.setFile(QStringLiteral("/api/v1/posts/number"), R"({"video_upload_id":7})");
    EXPECT_FALSE(resolve(m_server.address(QStringLiteral("/p/array"))));
    EXPECT_FALSE(resolve(m_server.address(QStringLiteral("/p/number"))));
    EXPECT_EQ(m_server.requests(),
              QStringList({QStringLiteral("GET /api/v1/posts/array"), QStringLiteral("GET /api/v1/posts/number")}));
}

TEST_F(StreamResolverNetworkTest, AnswersNothingWithoutAConnection)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_FALSE(resolve(QStringLiteral("http://127.0.0.1:%1/p/a-post").arg(port)));
}

TEST_F(StreamResolverNetworkTest, MakesNoRequestForAnAddressThatIsNoPost)
{
    EXPECT_FALSE(resolve(m_server.address(QStringLiteral("/a-post"))));
    EXPECT_TRUE(m_server.requests().isEmpty());
}
