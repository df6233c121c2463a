/*
 * Holds download failures to the message a user reads and the help entry offered with it. The
 * first two tests hand raw error text to the classifier: one compares whole messages, the other
 * tries many wordings and looks mainly at the help entry. The third goes through
 * explainDownloadError, which weighs the program's own message against the engine's words before
 * deciding what to show.
 */
#include "core/tools/DownloadErrorClassifier.h"

#include <gtest/gtest.h>

namespace {

// Names of the help entries, compared exactly with what the classifier returns, so renaming one
// there means changing it here.
const char *const kBlocked = "error-network-blocked";
const char *const kRateLimited = "error-rate-limited";
const char *const kPrivate = "error-private";
const char *const kUnavailable = "error-unavailable";
const char *const kAgeGated = "error-age-gated";
const char *const kExtractor = "error-extractor";
const char *const kTimeout = "error-timeout";
// Serves for each failure without a help entry, not just for being offline: an unsupported address
// and the library's own write failures share it.
const char *const kOffline = "";
// The fallback when no pattern matches, which includes an empty error text.
const char *const kGeneral = "error-general";

} // namespace

// The full wording is compared here, so a change to a message has to be made in this table as
// well.
TEST(DownloadErrorClassifier, EachRowWithItsMessage)
{
    // The two library failures keep their own wording rather than a stock message: the first
    // letter is capitalised, the long dash becomes "--" and a full stop is added.
    const struct
    {
        const char *raw;
        const char *anchor;
        const char *message;
    } rows[] = {
        {"ERROR: unable to download webpage: HTTP Error 403: Forbidden", kBlocked,
         "The platform may be blocking your network. Try a different Internet connection."},
        {"HTTP Error 429: Too Many Requests", kRateLimited,
         "You're being rate limited. Wait a few hours before trying again."},
        {"ERROR: [youtube] abc: Private video. Sign in if you've been granted access", kPrivate,
         "This video is private. Corvantis can't access private media posts."},
        {"ERROR: [youtube] abc: Video unavailable", kUnavailable,
         "This video is unavailable -- it may have been deleted or the URL may be wrong."},
        {"ERROR: [youtube] abc: Sign in to confirm your age", kAgeGated,
         "This video requires age verification. Corvantis can't access age-gated content."},
        {"ERROR: Unsupported URL: https://example.com/page", kOffline,
         "No video was found at this address. Check that it is the page that plays the video."},
        {"ERROR: [generic] page: Unable to extract title", kExtractor,
         "Corvantis couldn't get the media from this page. Updating core may fix it."},
        {"download timed out \u2014 try again", kTimeout,
         "The download took too long and was stopped. Try again or check your connection."},
        {"[Errno -2] Name or service not known", kOffline,
         "No Internet connection detected. Check your network and try again."},
        // The library log's own failure, never taken for a wrong address.
        {"could not record the download in the library log \u2014 check free space, then try again", kOffline,
         "Could not record the download in the library log -- check free space, then try again."},
        {"the library folder cannot be written \u2014 choose another folder in Settings", kOffline,
         "The library folder cannot be written -- choose another folder in Settings."},
        {"something else went wrong", kGeneral,
         "Download failed. Check the URL is correct -- if the problem persists, try the Update "
         "Core option in Help."},
    };
    for (const auto &row : rows) {
        // Decoded as UTF-8 because some of the raw texts contain a long dash.
        const DownloadErrorInfo info = classifyDownloadError(QString::fromUtf8(row.raw));
        EXPECT_EQ(info.faqAnchor, QLatin1String(row.anchor)) << row.raw;
        EXPECT_EQ(info.message, QString::fromUtf8(row.message)) << row.raw;
    }
}

// The numbers in the table are the order in which patterns are tried. That order decides, not the
// place in the text: "timed out, then Private Video" is private, since 3 comes before 7, and "HTTP
// Error 403: Not Found" is a block, since 1 comes before 4.
TEST(DownloadErrorClassifier, EveryPatternAndTheFirstMatchWins)
{
    // Letter case does not matter, as "FORBIDDEN" shows. Codes match as bare digits, so the id
    // 14290 counts as rate limited because it contains 429.
    const struct
    {
        const char *raw;
        const char *anchor;
    } cases[] = {
        {"", kGeneral},
        // 1
        {"http error 403", kBlocked},
        {"FORBIDDEN", kBlocked},
        {"HTTP Error 403: Not Found", kBlocked},
        {"403 and 429 together", kBlocked},
        // 2: digits anywhere, inside an address or an id too
        {"Too many requests", kRateLimited},
        {"failed: https://example.com/v/14290", kRateLimited},
        // 3 before 4 and 7
        {"This account is private", kPrivate},
        {"timed out, then Private Video", kPrivate},
        {"private video that has been removed", kPrivate},
        // 4
        {"HTTP Error 404: Not Found", kUnavailable},
        {"This video has been removed by the uploader", kUnavailable},
        {"This content is not available in your country", kUnavailable},
        {"The post is no longer available", kUnavailable},
        {"video unavailable, age-restricted", kUnavailable},
        // 5
        {"Age-restricted video", kAgeGated},
        {"age restricted content", kAgeGated},
        // 6
        {"ERROR: Unable to extract uploader id", kExtractor},
        {"no video formats found!", kExtractor},
        // 7: the engine's and the queue's own time-out texts
        {"Read timeout", kTimeout},
        {"timed out after 15 minutes", kTimeout},
        {"stopped by the watchdog", kTimeout},
        {"[Errno 110] Connection timed out; no route to host", kTimeout},
        // 8: offline, without a help entry
        {"[Errno 101] Network is unreachable", kOffline},
        {"[Errno 113] No route to host", kOffline},
        {"nodename nor servname provided, or not known", kOffline},
        {"[Errno -3] Temporary failure in name resolution", kOffline},
        // general
        {"ffmpeg exited with code 1", kGeneral},
    };
    for (const auto &c : cases) {
        const DownloadErrorInfo info = classifyDownloadError(QString::fromUtf8(c.raw));
        EXPECT_EQ(info.faqAnchor, QLatin1String(c.anchor)) << c.raw;
        // Just a check that some message exists; the wording is covered by the test above.
        EXPECT_FALSE(info.message.isEmpty()) << c.raw;
    }
}

// A row says what happened: the engine's words are classified, the system's own account stands.
TEST(DownloadErrorClassifier, RowsSayWhatHappened)
{
    // Kept apart from the table because the check on "Update Core" below relies on this being the
    // one message here that mentions it.
    const QString general = QStringLiteral(
        "Download failed. Check the URL is correct -- if the problem persists, try the Update Core option in Help.");
    // A cancel and a damaged engine are shown unchanged, long dash included. "Invalid URL" and
    // "Local URLs are not supported" keep their words and gain an explanation after "--". The
    // queue's time-out is classified from the message itself, as the engine said nothing.
    const struct
    {
        const char *name;
        const char *message;
        // What the engine printed; empty where the failure did not come from it.
        const char *toolWords;
        const char *anchor;
        // A QString, unlike its neighbours, so that a row can use the general text above.
        QString expected;
    } cases[] = {
        {"a cancel", "Cancelled", "", "", QStringLiteral("Cancelled")},
        {"garbage text or an ftp address", "Invalid URL", "", "",
         QStringLiteral("Invalid URL -- paste the whole address of a web page, beginning with http:// or https://.")},
        {"a local address", "Local URLs are not supported", "", "",
         QStringLiteral("Local URLs are not supported -- Corvantis downloads from public web pages only.")},
        {"a damaged engine", "yt-dlp is damaged \u2014 try reinstalling", "", "",
         QStringLiteral("yt-dlp is damaged \u2014 try reinstalling")},
        {"the queue's time-out", "download timed out \u2014 try again", "", kTimeout,
         QStringLiteral("The download took too long and was stopped. Try again or check your connection.")},
        {"a 404 page, in the engine's words", "couldn't connect. check the URL, or try the help/faq for more info.",
         "ERROR: [generic] None: Unable to download webpage: HTTP Error 404: File not found (caused by "
         "<HTTPError 404: 'File not found'>); please report this issue on https://github.com/yt-dlp/yt-dlp/issues",
         kUnavailable,
         QStringLiteral("This video is unavailable -- it may have been deleted or the URL may be wrong.")},
        {"a page without a video", "couldn't connect. check the URL, or try the help/faq for more info.",
         "ERROR: Unsupported URL: https://example.com/page.html", "",
         QStringLiteral("No video was found at this address. Check that it is the page that plays the video.")},
        {"an engine failure nobody knows", "couldn't connect. check the URL, or try the help/faq for more info.",
         "ERROR: something new", kGeneral, general},
    };
    for (const auto &c : cases) {
        // The engine's words win over the message when there are any: "couldn't connect" with
        // "HTTP Error 404" beside it is reported as an unavailable video, not as a connection
        // failure.
        const DownloadErrorInfo info =
            explainDownloadError(QString::fromUtf8(c.message), QString::fromUtf8(c.toolWords));
        EXPECT_EQ(info.message, c.expected) << c.name;
        EXPECT_EQ(info.faqAnchor, QLatin1String(c.anchor)) << c.name;
        // Advice to update the core belongs to the general failure alone, so it must be present
        // there and missing from the other rows. Both sides are wrapped to compare the text, as
        // comparing the bare pointers would compare addresses.
        EXPECT_EQ(info.message.contains(QLatin1String("Update Core")), QLatin1String(c.anchor) == QLatin1String(kGeneral)) << c.name;
    }
}
