/*
 * Checks which addresses a download may be redirected to: https only, and only hosts that an
 * allowlist names or that end in its suffix. The list is built from the endpoints table, so the
 * second case changes the table first and then looks at what comes out.
 */
#include "core/base/Endpoints.h"
#include "core/tools/VettedDownloadSession.h"

#include <gtest/gtest.h>

TEST(RedirectRule, FollowsOnlyHttpsToTheAllowedHosts)
{
    const RedirectRule::Allowlist allowlist = RedirectRule::standard();
    // The suffix begins with a dot, so "objects.githubusercontent.com" passes while
    // "evilgithubusercontent.com" and the bare "githubusercontent.com" do not. A known name at the
    // front, as in "github.com.evil.example", counts for nothing.
    const struct
    {
        const char *target;
        bool allowed;
    } cases[] = {
        {"https://github.com/yt-dlp/yt-dlp/releases/download/x/yt-dlp_linux", true},
        {"https://objects.githubusercontent.com/asset", true},
        {"https://release-assets.githubusercontent.com/asset", true},
        {"https://OBJECTS.GitHubUserContent.com/asset", true},
        {"http://github.com/asset", false},
        {"HTTPS://github.com/asset", true}, // QUrl keeps schemes in lower case
        {"https://githubusercontent.com/asset", false},
        {"https://evilgithubusercontent.com/asset", false},
        {"https://github.com.evil.example/asset", false},
        {"https://example.com/asset", false},
        {"ftp://github.com/asset", false},
        {"https:///no-host", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RedirectRule::allows(QUrl(QString::fromLatin1(c.target)), allowlist), c.allowed) << c.target;
}

TEST(RedirectRule, AllowlistFollowsTheEndpointsTable)
{
    Endpoints::setOverride(Endpoint::CodeHostWeb, QUrl(QStringLiteral("https://127.0.0.1:4443")));
    Endpoints::setOverride(Endpoint::CodeHostUserContent, QUrl(QStringLiteral("https://dl.content.example")));
    const RedirectRule::Allowlist allowlist = RedirectRule::standard();
    // The allowlist keeps the values it was built with, so the overrides can go before the checks
    // and cannot leak into another test when one fails.
    Endpoints::clearOverrides();

    EXPECT_EQ(allowlist.hosts, (QSet<QString>{QStringLiteral("127.0.0.1"), QStringLiteral("dl.content.example")}));
    // The first label of "dl.content.example" is cut off, dot kept.
    EXPECT_EQ(allowlist.suffix, QStringLiteral(".content.example"));
    // Ports are not compared: 9 passes though the table said 4443. Hosts are compared as text, so
    // "localhost" is not taken for 127.0.0.1.
    EXPECT_TRUE(RedirectRule::allows(QUrl(QStringLiteral("https://127.0.0.1:9/x")), allowlist));
    EXPECT_FALSE(RedirectRule::allows(QUrl(QStringLiteral("https://localhost:4443/x")), allowlist));
}
