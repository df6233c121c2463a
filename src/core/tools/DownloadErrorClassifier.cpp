#include "core/tools/DownloadErrorClassifier.h"

#include <QLatin1String>

namespace {

struct Rule
{
    const char *patterns[5]; // lower case, plain substrings; unused places stay null
    const char *message;
    const char *faqAnchor;
};

// Order matters: an HTTP 403 page that also says "not found" is a block, not a missing video.
const Rule kRules[] = {
    // The system's own failures around the download, never taken for a wrong address.
    {{"library folder cannot be written"},
     "The library folder cannot be written -- choose another folder in Settings.",
     ""},
    // The file arrived, its row did not.
    {{"could not record the download in the library log"},
     "Could not record the download in the library log -- check free space, then try again.",
     ""},
    {{"403", "forbidden"},
     "The platform may be blocking your network. Try a different Internet connection.",
     "error-network-blocked"},
    {{"429", "too many requests"},
     "You're being rate limited. Wait a few hours before trying again.",
     "error-rate-limited"},
    {{"private video", "is private"},
     "This video is private. Corvantis can't access private media posts.",
     "error-private"},
    {{"video unavailable", "has been removed", "is not available", "not found",
      "no longer available"},
     "This video is unavailable -- it may have been deleted or the URL may be wrong.",
     "error-unavailable"},
    {{"sign in to confirm your age", "age-restricted", "age restricted"},
     "This video requires age verification. Corvantis can't access age-gated content.",
     "error-age-gated"},
    // The engine found no video on the page at all (a page without one, a text that is no page):
    // an engine update does not change that, the address does.
    {{"unsupported url"},
     "No video was found at this address. Check that it is the page that plays the video.",
     ""},
    {{"unable to extract", "no video formats"},
     "Corvantis couldn't get the media from this page. Updating core may fix it.",
     "error-extractor"},
    {{"timed out", "timeout", "watchdog"},
     "The download took too long and was stopped. Try again or check your connection.",
     "error-timeout"},
    // Name-resolution failures as the resolver words them on macOS ("nodename nor servname")
    // and on Linux ("name or service not known", "temporary failure in name resolution").
    {{"network is unreachable", "no route to host", "nodename", "name or service not known",
      "temporary failure in name resolution"},
     "No Internet connection detected. Check your network and try again.",
     ""},
};

const Rule kGeneral{
    {},
    "Download failed. Check the URL is correct -- if the problem persists, try the Update Core "
    "option in Help.",
    "error-general"};

// The system's own words for a download it stopped before the engine said anything, each with
// what the user can do; its other own words (a cancel, a damaged tool) say that already.
const struct
{
    const char *text;
    const char *message;
} kOwnWords[] = {
    {"Invalid URL", "Invalid URL -- paste the whole address of a web page, beginning with http:// or https://."},
    {"Local URLs are not supported",
     "Local URLs are not supported -- Corvantis downloads from public web pages only."},
};

DownloadErrorInfo infoOf(const Rule &rule)
{
    return {QString::fromUtf8(rule.message), QString::fromUtf8(rule.faqAnchor)};
}

} // namespace

namespace {

const Rule *matchingRule(const QString &rawError)
{
    const QString text = rawError.toLower();
    for (const Rule &rule : kRules) {
        for (const char *pattern : rule.patterns) {
            if (pattern && text.contains(QLatin1String(pattern)))
                return &rule;
        }
    }
    return nullptr;
}

} // namespace

DownloadErrorInfo classifyDownloadError(const QString &rawError)
{
    const Rule *rule = matchingRule(rawError);
    return infoOf(rule ? *rule : kGeneral);
}

DownloadErrorInfo explainDownloadError(const QString &message, const QString &toolWords)
{
    if (!toolWords.isEmpty())
        return classifyDownloadError(toolWords);
    if (const Rule *rule = matchingRule(message))
        return infoOf(*rule);
    for (const auto &own : kOwnWords) {
        if (message == QLatin1String(own.text))
            return {QString::fromUtf8(own.message), {}};
    }
    // The system stopped the download itself and said why: a guess at the engine's fault would
    // replace a true account with a false one.
    if (!message.isEmpty())
        return {message, {}};
    return infoOf(kGeneral);
}
