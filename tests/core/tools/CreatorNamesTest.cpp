/*
 * Pins down how a creator's handle, display name and social flag are worked out from the platform,
 * the page address and the fields reported for a download, and how the title is shortened on the
 * way. Two tables of cases go through one helper, which gives each case a title of its own because
 * the function under test edits it in place. The last test calls that function directly to set the
 * address against the platform.
 */
#include "core/base/PlatformDetector.h"

#include <gtest/gtest.h>

using namespace PlatformDetector;

namespace {

using Field = std::optional<QString>;
// A field that was not reported. The tables also use an empty text and "NA", and expect those to
// be passed over in the same way.
const Field absent = std::nullopt;

// Decodes UTF-8, since some rows hold Japanese, Arabic digits and combining marks. The result
// counts as present even for an empty text, which keeps that case apart from absent.
Field f(const char *text)
{
    return QString::fromUtf8(text);
}

// Rows fill this by position, and neighbouring members share a type, so swapping two of them would
// still compile and quietly test something else.
struct Case
{
    const char *name;
    Platform platform;
    const char *url;
    Field uploaderId;
    Field channel;
    Field uploader;
    Field extractor;
    // The last resort for the handle, when no field or address yields one.
    const char *videoId;
    const char *title;
    // Expected
    const char *handle;
    // Taken before cleaning, so it can keep blanks and signs that the handle loses: "Some Body"
    // goes with the handle "SomeBody".
    const char *displayName;
    bool social;
    // The same as title in rows where nothing is to be cut.
    const char *titleAfter;
};

void check(const Case &c)
{
    // All rows fail at the same lines below, so the row's name is what tells them apart.
    SCOPED_TRACE(c.name);
    // A fresh copy, because extractNames changes the title it is handed; it is compared after the
    // call.
    QString title = QString::fromUtf8(c.title);
    const CreatorNames names = extractNames(c.platform, QString::fromUtf8(c.url), c.uploaderId,
                                            c.channel, c.uploader, c.extractor,
                                            QString::fromUtf8(c.videoId), title);
    EXPECT_EQ(names.handle, QString::fromUtf8(c.handle));
    EXPECT_EQ(names.displayName, QString::fromUtf8(c.displayName));
    EXPECT_EQ(names.isSocial, c.social);
    // A leading display name and its " - " are cut for X and Bandcamp: "Poster - hello" becomes
    // "hello", while "Someone - hello" stays whole because the poster is not called Someone.
    EXPECT_EQ(title, QString::fromUtf8(c.titleAfter));
}

} // namespace

// Each platform has its own order of sources for the handle. TikTok takes the uploader, then the
// video id. YouTube takes an uploader id only if it starts with "@", so "UC123" gives way to the
// uploader or channel. Instagram prefers the account before /reel/ or /tv/ in the address, then
// the channel. Substack uses the sub-domain, or the domain's own name. Other pages go through
// uploader id, channel, uploader and site name, in that order.
TEST(CreatorNames, HandleAndDisplayNameByPlatform)
{
    const Case cases[] = {
        // TikTok: the channel is only ever the display name.
        {"tiktok uploader NA", Platform::tiktok, "https://www.tiktok.com/@a/video/7", absent,
         f("Chan"), f("NA"), f("TikTok"), "7301", "clip", "7301", "Chan", true, "clip"},
        {"tiktok uploader", Platform::tiktok, "https://www.tiktok.com/@a/video/7", absent, absent,
         f("some.one"), f("TikTok"), "7301", "clip", "some.one", "some.one", true, "clip"},
        {"tiktok nothing", Platform::tiktok, "https://www.tiktok.com/@a/video/7", absent, absent,
         absent, absent, "7301", "clip", "7301", "7301", true, "clip"},

        // YouTube
        {"youtube @ id", Platform::youtube, "https://www.youtube.com/watch?v=abc", f("@somebody"),
         f("Some Channel"), f("Some Body"), f("youtube"), "abc", "t", "somebody", "Some Body", true,
         "t"},
        {"youtube uploader, blanks dropped", Platform::youtube, "https://youtu.be/abc", f("UC123"),
         f("NA"), f("Some Body"), f("youtube"), "abc", "t", "SomeBody", "Some Body", true, "t"},
        {"youtube channel", Platform::youtube, "https://www.youtube.com/watch?v=abc", f("UC123"),
         f("TheChannel"), absent, f("youtube"), "abc", "t", "TheChannel", "TheChannel", true, "t"},
        {"youtube empty fields", Platform::youtube, "https://www.youtube.com/watch?v=abc", f(""),
         f(""), f(""), f("youtube"), "abc", "t", "abc", "abc", true, "t"},

        // X: the title begins with the poster's display name.
        {"twitter trims title", Platform::twitter, "https://x.com/poster/status/1", f("@poster"),
         absent, f("Poster"), f("twitter"), "1", "Poster - hello", "poster", "Poster", true,
         "hello"},
        {"twitter other title", Platform::twitter, "https://x.com/poster/status/1", f("poster"),
         absent, f("Poster"), f("twitter"), "1", "Someone - hello", "poster", "Poster", true,
         "Someone - hello"},
        {"twitter no uploader id", Platform::twitter, "https://x.com/i/status/1790", absent, absent,
         absent, f("twitter"), "1790", "1790 - hi", "1790", "1790", true, "hi"},

        // Instagram: the account in the address wins over the channel.
        {"instagram reel", Platform::instagram, "https://www.instagram.com/someone/reel/C1x/",
         absent, f("different"), f("Some One"), f("Instagram"), "C1x", "t", "someone", "Some One",
         true, "t"},
        {"instagram tv", Platform::instagram, "https://www.instagram.com/someone/tv/C1x", absent,
         absent, absent, f("Instagram"), "C1x", "t", "someone", "someone", true, "t"},
        {"instagram bare post", Platform::instagram, "https://www.instagram.com/p/C1x/", absent,
         f("chan"), absent, f("Instagram"), "C1x", "t", "chan", "chan", true, "t"},
        {"instagram bare reel", Platform::instagram, "https://www.instagram.com/reel/C1x/", absent,
         absent, absent, f("Instagram"), "C1x", "t", "C1x", "C1x", true, "t"},
        {"instagram other path", Platform::instagram, "https://www.instagram.com/someone/", absent,
         f("chan"), absent, f("Instagram"), "C1x", "t", "chan", "chan", true, "t"},
        {"instagram elsewhere", Platform::instagram, "https://example.com/someone/reel/C1x", absent,
         f("chan"), absent, absent, "C1x", "t", "chan", "chan", false, "t"},

        // Substack
        {"substack sub-domain", Platform::other, "https://somewriter.substack.com/p/a-post",
         absent, f("Ignored"), f("Some Writer"), f("Substack"), "123", "t", "somewriter",
         "Some Writer", false, "t"},
        {"substack own domain", Platform::other, "https://www.mypublication.com/p/a-post", absent,
         absent, absent, f("substack"), "123", "t", "mypublication", "mypublication", false, "t"},

        // Other pages
        {"other @ id", Platform::other, "https://vimeo.com/1", f("@someone"), f("chan"), absent,
         f("vimeo"), "1", "t", "someone", "someone", true, "t"},
        {"other plain id", Platform::other, "https://vimeo.com/1", f("user123"), f("chan"), absent,
         f("vimeo"), "1", "t", "user123", "user123", true, "t"},
        {"other channel", Platform::other, "https://vimeo.com/1", f("NA"), f("chan"), f("Up"),
         f("vimeo"), "1", "t", "chan", "Up", true, "t"},
        {"other uploader", Platform::other, "https://vimeo.com/1", absent, f("NA"), f("Up"),
         f("vimeo"), "1", "t", "Up", "Up", true, "t"},
        {"other generic", Platform::other, "https://www.example.com/clip.mp4", absent, absent,
         absent, f("generic"), "clip", "t", "Example", "Example", false, "t"},
        {"other no address", Platform::other, "not an address", absent, absent, absent,
         f("generic"), "clip", "t", "clip", "clip", false, "t"},
        // The engine's generic pages name the uploader by the page's host and port.
        {"generic page on a port", Platform::other, "http://203.0.113.10:8777/page.html", absent,
         absent, f("203.0.113.10:8777"), f("generic"), "clip", "t", "203.0.113.10", "203.0.113.10",
         false, "t"},
        {"generic named host on a port", Platform::other, "http://media.example.org:8080/p",
         absent, absent, f("media.example.org:8080"), f("generic"), "clip", "t",
         "media.example.org", "media.example.org", false, "t"},
        {"name with a colon is no address", Platform::other, "https://vimeo.com/1", absent,
         absent, f("Studio:2024"), f("vimeo"), "1", "t", "Studio2024", "Studio:2024", true, "t"},
        {"bandcamp trims title", Platform::other, "https://artist.bandcamp.com/track/song",
         absent, absent, f("The Artist"), f("Bandcamp"), "99", "The Artist - Song", "TheArtist",
         "The Artist", true, "Song"},
    };
    // The helper uses EXPECT checks, so a failing row does not keep the later ones from running.
    for (const Case &c : cases)
        check(c);
}

// Cleaning depends on the social flag. Social handles keep letters, digits and marks of any script
// plus ".", "-" and "_", and lose blanks. Handles from other sites also keep inner blanks and
// apostrophes: " Al's Café! " becomes "Al's Café".
TEST(CreatorNames, HandleCleaning)
{
    const Case cases[] = {
        {"social keeps name characters", Platform::youtube, "https://www.youtube.com/watch?v=a",
         absent, f("a.b-c_d!?"), absent, f("youtube"), "a", "t", "a.b-c_d", "a.b-c_d!?", true, "t"},
        {"social keeps other scripts and marks", Platform::tiktok,
         "https://www.tiktok.com/@x/video/1", absent, absent, f("山田_太郎 e\u0301 ٣"), f("TikTok"),
         "1", "t", "山田_太郎e\u0301٣", "山田_太郎 e\u0301 ٣", true, "t"},
        {"non-social keeps blanks and apostrophes", Platform::other, "https://www.example.com/v",
         f(" Al's Café! "), absent, absent, f("generic"), "v1", "t", "Al's Café",
         " Al's Café! ", false, "t"},
        {"NA display name takes the uncleaned handle", Platform::other,
         "https://www.example.com/v", f("Al's Café!"), absent, f("NA"), f("generic"), "v1", "t",
         "Al's Café", "Al's Café!", false, "t"},
        {"nothing left falls back to the raw video id", Platform::other,
         "https://www.example.com/v", f("!!! ???"), absent, absent, f("generic"), "a/b:c?", "t",
         "a/b:c?", "!!! ???", false, "t"},
        {"social drops blanks entirely", Platform::tiktok, "https://www.tiktok.com/@x/video/1",
         absent, absent, f(" @ ! "), f("TikTok"), "42", "t", "42", " @ ! ", true, "t"},
    };
    for (const Case &c : cases)
        check(c);
}

// The platform says YouTube but the host is a news site: the flag must come from the host, while
// the handle is still read from the "@" id.
TEST(CreatorNames, SocialFlagFollowsTheAddressNotThePlatform)
{
    // A variable rather than a literal in the call, as the function writes to it.
    QString title = QStringLiteral("t");
    const CreatorNames names =
        extractNames(Platform::youtube, QStringLiteral("https://www.cnn.com/video"),
                     QStringLiteral("@anchor"), absent, absent, absent, QStringLiteral("v"), title);
    EXPECT_FALSE(names.isSocial);
    // The leading "@" is dropped from the handle.
    EXPECT_EQ(names.handle, QStringLiteral("anchor"));
}
