/*
 * Checks how a URL, a host or an extractor name is turned into a platform, a brand, a social flag
 * or a source name. Most tests walk a local table of inputs and expected answers, and put the
 * input into the failure message so that a broken row names itself. The lookup tables are tested
 * on their own for the form the lookups need: lower-case keys, no key twice, CDN entries that lead
 * to a brand key. The shortcut that reads a host without parsing is held against QUrl. The tests
 * share no changing state, so their order does not matter.
 */
#include "core/base/PlatformDetector.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUrl>

using namespace PlatformDetector;

namespace {

using Name = std::optional<QString>;
// The answer expected when a lookup finds nothing. It differs from an optional that holds an empty
// string, which the extractor rows further down pass as a case of its own.
const Name none = std::nullopt;

// Makes an optional name printable in a failure message, since QString has no output operator for
// standard streams. A missing name prints as "(none)", so it can be told from an empty one.
std::string show(const Name &name)
{
    return name ? name->toStdString() : std::string("(none)");
}

} // namespace

// Goes both ways for each platform, from value to text and back, so a text that is written can
// also be read again.
TEST(PlatformDetector, PlatformTextTableRoundTrips)
{
    // Paired with allPlatforms by index: the loop runs to the size of allPlatforms and reads the
    // text at the same place. A platform added or moved there needs the same change here.
    const char *texts[] = {"tiktok", "instagram", "twitter", "youtube", "other"};
    for (size_t i = 0; i < allPlatforms.size(); ++i) {
        EXPECT_EQ(toString(allPlatforms[i]), QLatin1String(texts[i]));
        EXPECT_EQ(fromString<Platform>(QLatin1String(texts[i])), allPlatforms[i]);
    }
    // The text must match in case: "youtube" is read above, "YouTube" is not. Unknown text gives
    // no value; it does not fall back to Platform::other.
    EXPECT_EQ(fromString<Platform>(QStringLiteral("YouTube")), std::nullopt);
    EXPECT_EQ(fromString<Platform>(QString()), std::nullopt);
}

TEST(PlatformDetector, TablesHoldWhatTheLookupsRelyOn)
{
    // Holds the keys of the rows already passed, so a second row with the same key fails at that
    // row and is named in the message.
    QSet<QString> keys;
    for (const BrandKey &row : brandNames()) {
        EXPECT_EQ(row.key, row.key.toLower()) << row.key.toStdString();
        EXPECT_FALSE(keys.contains(row.key)) << "duplicate key " << row.key.toStdString();
        keys.insert(row.key);
    }
    // X has no brand row; the three brands with two keys.
    EXPECT_FALSE(brandForKey(QStringLiteral("x")));
    EXPECT_FALSE(brandForKey(QStringLiteral("twitter")));
    EXPECT_EQ(brandForKey(QStringLiteral("abc")), QStringLiteral("ABC News"));
    for (const char *key : {"c-span", "cspan"})
        EXPECT_EQ(brandForKey(QLatin1String(key)), QStringLiteral("C-SPAN"));
    for (const char *key : {"bluesky", "bsky"})
        EXPECT_EQ(brandForKey(QLatin1String(key)), QStringLiteral("Bluesky"));
    for (const char *key : {"substack", "substackcdn"})
        EXPECT_EQ(brandForKey(QLatin1String(key)), QStringLiteral("Substack"));

    // The same rule for the social keys: the extractor "TIKTOK" is expected to count as social
    // just as "TikTok" does.
    for (const QString &key : socialPlatforms())
        EXPECT_EQ(key, key.toLower());

    // Every CDN points at a brand key, except the two sites the brand table does not carry.
    for (auto it = cdnDomains().cbegin(); it != cdnDomains().cend(); ++it) {
        // These are brand keys that CDN domains point at, not the domains themselves. With no
        // brand behind them, a CDN host of such a site yields no name.
        const bool unbranded = *it == QLatin1String("yahoo") || *it == QLatin1String("huffpost");
        // Fails in both directions: when a CDN points at a key without a brand, and when one of
        // the two exceptions gains a brand row and should leave the list above.
        EXPECT_EQ(brandForKey(*it).has_value(), !unbranded) << it.key().toStdString();
    }
}

TEST(PlatformDetector, DetectTestsDomainsInOrderAndCaseSensitively)
{
    const struct
    {
        const char *url;
        Platform expected;
    } cases[] = {
        {"https://www.tiktok.com/@someone/video/123", Platform::tiktok},
        {"https://vm.tiktok.com/ZMabc/", Platform::tiktok},
        {"https://www.instagram.com/reel/abc/", Platform::instagram},
        {"https://twitter.com/someone/status/1", Platform::twitter},
        {"https://mobile.twitter.com/someone/status/1", Platform::twitter},
        {"https://x.com/someone/status/1", Platform::twitter},
        {"https://www.youtube.com/watch?v=abc", Platform::youtube},
        {"https://music.youtube.com/watch?v=abc", Platform::youtube},
        {"https://youtu.be/abc", Platform::youtube},
        {"https://vimeo.com/123", Platform::other},
        {"", Platform::other},
        // A name that only ends in the letters of X's domain is another site.
        {"https://www.netflix.com/title/1", Platform::other},
        {"https://spacex.com/launches", Platform::other},
        {"https://my-x.com/page", Platform::other},
        {"https://x2x.com/page", Platform::other},
        // No change of case.
        {"https://www.YouTube.com/watch?v=abc", Platform::other},
        {"https://TIKTOK.COM/@a/video/1", Platform::other},
        // First hit wins; any occurrence counts.
        {"https://www.tiktok.com/embed?ref=youtube.com", Platform::tiktok},
        {"https://example.com/share?to=x.com", Platform::twitter},
        {"https://www.netflix.com/?ref=x.com", Platform::twitter},
    };
    for (const auto &c : cases)
        EXPECT_EQ(detect(QLatin1String(c.url)), c.expected) << c.url;
}

TEST(PlatformDetector, BrandOfAHost)
{
    const struct
    {
        const char *host;
        Name expected;
    } cases[] = {
        {"cnn.com", QStringLiteral("CNN")},
        {"www.cnn.com", QStringLiteral("CNN")},
        {"WWW.CNN.COM", QStringLiteral("CNN")},
        {"cnn", QStringLiteral("CNN")},
        // Sub-domains fall to the label split; ".co.uk" comes off like ".com".
        {"edition.cnn.com", QStringLiteral("CNN")},
        {"bbc.co.uk", QStringLiteral("BBC")},
        {"news.bbc.co.uk", QStringLiteral("BBC")},
        {"twitch.tv", QStringLiteral("Twitch")},
        {"npr.org", QStringLiteral("NPR")},
        {"bsky.app", QStringLiteral("Bluesky")},
        {"www.nicovideo.jp", QStringLiteral("Niconico")},
        {"c-span.org", QStringLiteral("C-SPAN")},
        {"www.istockphoto.com", QStringLiteral("iStock")},
        {"abc7news.com", QStringLiteral("ABC7 News")},
        {"foxnews.com", QStringLiteral("Fox News")},
        // X has no brand.
        {"x.com", none},
        {"twitter.com", none},
        // Image CDNs decide alone, even when the site has no brand row.
        {"i.guim.co.uk", QStringLiteral("The Guardian")},
        {"ichef.bbci.co.uk", QStringLiteral("BBC")},
        {"media.cnn.com", QStringLiteral("CNN")},
        {"substackcdn.com", QStringLiteral("Substack")},
        {"s.yimg.com", none},
        {"img.huffingtonpost.com", none},
        // imgix customers: a brand key, a name before a hyphen, digits only.
        {"vice-images.imgix.net", QStringLiteral("VICE")},
        {"wired.imgix.net", QStringLiteral("WIRED")},
        {"acme-assets.imgix.net", QStringLiteral("Acme")},
        {"gallery.imgix.net", QStringLiteral("Gallery")},
        {"12345.imgix.net", none},
        {"imgix.net", none},
        {"example.org", none},
        {"", none},
    };
    for (const auto &c : cases)
        EXPECT_EQ(brandName(QLatin1String(c.host)), c.expected)
            << c.host << " gave " << show(brandName(QLatin1String(c.host)));
}

// A host that names no brand by itself is read by the keys it holds, the longest first.
TEST(PlatformDetector, BrandOfAHostByTheKeysItHolds)
{
    // In "myabc7newsroom.example" the keys "abc", "abc7" and "abc7news" all occur, and the one
    // with eight letters wins. In "cbsnbc.example" both keys have three letters and "cbs" stands
    // first in the host, yet NBC is expected. Reordering the brand rows can therefore change an
    // answer.
    const struct
    {
        const char *host;
        Name expected;
    } cases[] = {
        {"cnn.com", QStringLiteral("CNN")},                 // the host's own brand
        {"myabc7newsroom.example", QStringLiteral("ABC7 News")}, // "abc7news" over "abc7" and "abc"
        {"nbcnewsclips.example.com", QStringLiteral("NBC News")},
        // Keys as long as each other: the first in the table, wherever they stand in the host.
        {"cbsnbc.example", QStringLiteral("NBC")},
        {"watchtwitch", QStringLiteral("Twitch")}, // a key that ends the host
        {"clips.example.org", none},
    };
    for (const auto &c : cases)
        EXPECT_EQ(brandOfHost(QLatin1String(c.host)), c.expected) << c.host;
}

TEST(PlatformDetector, BrandOfAnAddress)
{
    // Text without a host gives no name, even when it looks like a path. An unknown ordinary host
    // gives none either: "unknown.example" is not turned into "Unknown", unlike a customer name on
    // the shared delivery hosts.
    const struct
    {
        const char *url;
        Name expected;
    } cases[] = {
        {"https://www.nytimes.com/2024/01/01/video.html", QStringLiteral("NYTimes")},
        {"HTTPS://WWW.CNN.COM/videos/1", QStringLiteral("CNN")},
        {"https://edition.cnn.com/videos/1", QStringLiteral("CNN")},
        {"https://acme-cdn.imgix.net/photo.jpg", QStringLiteral("Acme")},
        // The shared delivery host names its customer first in the path.
        {"https://res.cloudinary.com/acme/image/upload/v1/photo.jpg", QStringLiteral("Acme")},
        {"https://res.cloudinary.com/CNN/image/upload/photo.jpg", QStringLiteral("CNN")},
        {"https://res.cloudinary.com/vice/image/upload/photo.jpg", QStringLiteral("VICE")},
        {"https://res.cloudinary.com/", none},
        {"https://unknown.example/page", none},
        {"not a url", none},
        {"https://", none},
        {"/just/a/path.jpg", none},
        {"", none},
    };
    for (const auto &c : cases)
        EXPECT_EQ(brandNameFromURL(QLatin1String(c.url)), c.expected)
            << c.url << " gave " << show(brandNameFromURL(QLatin1String(c.url)));
}

// A plain host is read without parsing the address: it must be the host a full parse finds, and
// every form a parse would read otherwise must be left to the parse.
TEST(PlatformDetector, PlainHostIsTheHostAParseFinds)
{
    const struct
    {
        const char *url;
        const char *host; // nullptr: left to the full parse
    } cases[] = {
        {"https://www.youtube.com/watch?v=abc", "www.youtube.com"},
        {"HTTPS://WWW.CNN.COM/videos/1", "WWW.CNN.COM"},
        {"https://cnn.com", "cnn.com"},
        {"https://cnn.com?x=1", "cnn.com"},
        {"https://cnn.com#top", "cnn.com"},
        {"svn+ssh://my-host.example/a b/%zz/\xc3\xa9", "my-host.example"},
        {"https://acme-cdn.imgix.net/photo.jpg", "acme-cdn.imgix.net"},
        {"https://res.cloudinary.com/acme/image/upload/photo.jpg", nullptr}, // the brand is in the path
        {"https://RES.Cloudinary.com/acme/photo.jpg", nullptr},
        {"https://127.0.0.1/a", nullptr},
        {"https://1.2.3/a", nullptr}, // a short IPv4 form
        {"https://9gag.com/gag/1", nullptr},
        {"https://xn--bcher-kva.example/a", nullptr},
        {"https://shop.XN--p1ai/a", nullptr},
        {"https://cnn.com:8080/a", nullptr},
        {"https://user@cnn.com/a", nullptr},
        {"https://cnn.com./a", nullptr},
        {"https://.cnn.com/a", nullptr},
        {"https://cnn..com/a", nullptr},
        {"https://cnn-.com/a", nullptr},
        {"https://cnn_news.com/a", nullptr},
        {"https://[::1]/a", nullptr},
        {"https://b\xc3\xbc" "cher.example/a", nullptr},
        {"https:///a", nullptr},
        {"https://", nullptr},
        {"1http://cnn.com/a", nullptr},
        {" https://cnn.com/a", nullptr},
        {"cnn.com/a", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        // The views returned below own no text, so the bytes and the string they are taken from
        // stay in named variables until the last check of the row.
        const QByteArray utf8 = QByteArray(c.url);
        const QString url = QString::fromUtf8(utf8);
        const std::optional<QStringView> host = plainHost(QStringView(url));
        const std::optional<QByteArrayView> bytes = plainHost(QByteArrayView(utf8));
        // The UTF-16 and UTF-8 overloads must accept and decline the same addresses. This has to
        // stop the test, because the bytes are dereferenced further down after a check on the host
        // alone.
        ASSERT_EQ(host.has_value(), bytes.has_value()) << c.url;
        if (!c.host) {
            // The message is built only when the check fails, which is when there is a host to
            // read.
            EXPECT_FALSE(host) << c.url << " gave " << host->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(host) << c.url;
        EXPECT_EQ(*host, QLatin1String(c.host)) << c.url;
        EXPECT_EQ(*bytes, QByteArrayView(c.host)) << c.url;
        const QUrl parsed(url);
        EXPECT_TRUE(parsed.isValid()) << c.url;
        // QUrl lowers the host while parsing, so the plain one is lowered before they are
        // compared.
        EXPECT_EQ(parsed.host(), host->toString().toLower()) << c.url;
    }
}

// Either source is enough: a CNN address is social when the extractor is "TikTok", in any of the
// cases tried. Having a brand is not the measure, as the extractor "CNN" shows, nor is it needed:
// x.com has no brand and is social.
TEST(PlatformDetector, SocialByAddressOrExtractor)
{
    const struct
    {
        const char *url;
        Name extractor;
        bool expected;
    } cases[] = {
        {"https://www.youtube.com/watch?v=abc", none, true},
        {"https://WWW.YOUTUBE.COM/watch?v=abc", none, true},
        {"https://x.com/a/status/1", none, true},
        {"https://www.twitch.tv/someone", none, true},
        {"https://mastodon.social/@a/1", none, true},
        {"https://truthsocial.com/@a/posts/1", none, true},
        {"https://www.nicovideo.jp/watch/sm1", none, true},
        {"https://www.cnn.com/videos/1", none, false},
        // Only ends in X's letters: not social unless the extractor says so.
        {"https://www.netflix.com/title/1", none, false},
        {"https://www.netflix.com/title/1", QStringLiteral("generic"), false},
        {"https://www.cnn.com/videos/1", QStringLiteral("TikTok"), true},
        {"https://www.cnn.com/videos/1", QStringLiteral("TIKTOK"), true},
        {"https://www.cnn.com/videos/1", QStringLiteral("CNN"), false},
        {"https://www.cnn.com/videos/1", QStringLiteral(""), false},
        {"https://example.com/v", QStringLiteral("youtube"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSocial(QLatin1String(c.url), c.extractor), c.expected)
            << c.url << " / " << show(c.extractor);
}

TEST(PlatformDetector, SourceNameFromExtractorOrAddress)
{
    // These two lengths mark the limit for an extractor name without a brand: 29 letters are kept
    // as they are, 30 send the lookup on to the address.
    const QString longName(30, QLatin1Char('a'));
    const QString almostLong(29, QLatin1Char('a'));
    const struct
    {
        Name extractor;
        const char *url;
        Name expected;
    } cases[] = {
        {QStringLiteral("generic"), "https://www.example.com/v.mp4", QStringLiteral("Example")},
        {QStringLiteral("html5"), "https://cdn.example.co.uk/v", QStringLiteral("Cdn.example.co")},
        {QStringLiteral("generic"), "http://localhost:8000/v.mp4", QStringLiteral("localhost")},
        {QStringLiteral("generic"), "https://www.cnn.com/v", QStringLiteral("CNN")},
        {QStringLiteral("NA"), "https://www.example.com/v", QStringLiteral("Example")},
        {QStringLiteral(""), "https://www.example.com/v", QStringLiteral("Example")},
        {none, "https://www.example.com/v", QStringLiteral("Example")},
        // An extractor with a brand, or a plain short name, wins over the address.
        {QStringLiteral("Vimeo"), "https://www.example.com/v", QStringLiteral("Vimeo")},
        {QStringLiteral("youtube"), "https://www.example.com/v", QStringLiteral("YouTube")},
        {QStringLiteral("youtube:tab"), "https://www.example.com/v", QStringLiteral("youtube:tab")},
        {QStringLiteral("Generic"), "https://www.example.com/v", QStringLiteral("Generic")},
        {almostLong, "https://www.example.com/v", almostLong},
        {longName, "https://www.example.com/v", QStringLiteral("Example")},
        {QStringLiteral("12345"), "https://www.example.com/v", QStringLiteral("Example")},
        {QStringLiteral("generic"), "not a url", none},
        {none, "", none},
    };
    for (const auto &c : cases) {
        const Name got = sourceNameFromExtractorOrURL(c.extractor, QLatin1String(c.url));
        EXPECT_EQ(got, c.expected) << show(c.extractor) << " / " << c.url << " gave " << show(got);
    }
}
