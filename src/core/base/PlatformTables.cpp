/*
 * Holds the fixed tables of site keys, brand names, social platforms and image hosts, and serves
 * them as Qt containers. Each container is a function-local static, filled from its constexpr
 * array on the first call and handed out by const reference after that, so no table is converted
 * at program start and threads may race to the first call. The brand list feeds the hash behind
 * the lookup by key, so one array serves both the ordered walk and the exact lookup.
 */
#include "core/base/PlatformDetector.h"

#include <QLatin1String>

namespace PlatformDetector {

namespace {

// One row of plain literals, which lets the arrays be constexpr; the CDN table uses it too.
struct KeyBrand
{
    const char *key;
    // In kCdnHosts this holds a key such as "theguardian", not a display name.
    const char *brand;
};

// Keys are the sites' names as their domains spell them; order is kept for callers that walk
// the table looking for a key inside a host.
constexpr KeyBrand kBrands[] = {
    {"cnn", "CNN"},
    {"cnbc", "CNBC"},
    {"msnbc", "MSNBC"},
    {"bbc", "BBC"},
    {"nbc", "NBC"},
    {"abc", "ABC News"},
    {"cbs", "CBS"},
    {"pbs", "PBS"},
    {"npr", "NPR"},
    {"espn", "ESPN"},
    {"mtv", "MTV"},
    {"hbo", "HBO"},
    {"nfl", "NFL"},
    {"nba", "NBA"},
    {"foxnews", "Fox News"},
    {"fox", "Fox"},
    {"nbcnews", "NBC News"},
    {"cbsnews", "CBS News"},
    {"nytimes", "NYTimes"},
    {"washingtonpost", "Washington Post"},
    {"c-span", "C-SPAN"},
    {"cspan", "C-SPAN"},
    {"reuters", "Reuters"},
    {"apnews", "AP News"},
    {"latimes", "LA Times"},
    {"nypost", "NY Post"},
    {"usatoday", "USA Today"},
    {"politico", "Politico"},
    {"thehill", "The Hill"},
    {"axios", "Axios"},
    {"theguardian", "The Guardian"},
    {"aljazeera", "Al Jazeera"},
    {"vice", "VICE"},
    {"vox", "Vox"},
    {"buzzfeed", "BuzzFeed"},
    {"tmz", "TMZ"},
    {"complex", "Complex"},
    {"wired", "WIRED"},
    {"nbcbayarea", "NBC Bay Area"},
    {"nbcchicago", "NBC Chicago"},
    {"nbclosangeles", "NBC Los Angeles"},
    {"nbcnewyork", "NBC New York"},
    {"abc7", "ABC7"},
    {"abc7news", "ABC7 News"},
    {"ktla", "KTLA"},
    {"kcal", "KCAL"},
    {"kabc", "KABC"},
    {"youtube", "YouTube"},
    {"tiktok", "TikTok"},
    {"instagram", "Instagram"},
    {"soundcloud", "SoundCloud"},
    {"bandcamp", "Bandcamp"},
    {"dailymotion", "Dailymotion"},
    {"vimeo", "Vimeo"},
    {"twitch", "Twitch"},
    {"facebook", "Facebook"},
    {"reddit", "Reddit"},
    {"bluesky", "Bluesky"},
    {"bsky", "Bluesky"},
    {"nicovideo", "Niconico"},
    {"bilibili", "Bilibili"},
    {"ted", "TED"},
    {"truthsocial", "Truth Social"},
    {"gettyimages", "Getty Images"},
    {"istockphoto", "iStock"},
    {"substack", "Substack"},
    {"substackcdn", "Substack"},
};

// Most of these are also the download engine's extractor names for the platforms.
constexpr const char *kSocial[] = {
    "youtube",  "tiktok",     "instagram", "twitter",     "x",        "reddit",     "facebook",
    "bluesky",  "vimeo",      "twitch",    "soundcloud",  "bandcamp", "dailymotion", "nicovideo",
    "bilibili", "truthsocial", "truth",    "mastodon",    "threads",
};

// Image CDNs whose host names do not say whose pictures they serve.
constexpr KeyBrand kCdnHosts[] = {
    {"i.guim.co.uk", "theguardian"},
    {"media.wired.com", "wired"},
    {"static01.nyt.com", "nytimes"},
    {"s.yimg.com", "yahoo"},
    {"ichef.bbci.co.uk", "bbc"},
    {"media.cnn.com", "cnn"},
    {"media.npr.org", "npr"},
    {"img.huffingtonpost.com", "huffpost"},
    {"dims.apnews.com", "apnews"},
    {"arc-anglerfish-washpost-prod-washpost.s3.amazonaws.com", "washingtonpost"},
    {"ca-times.brightspotcdn.com", "latimes"},
};

// Built from brandNames(), so a new row in kBrands reaches both. If a key were listed twice, the
// later row would win here, while a walk of the list meets the earlier one first.
const QHash<QString, QString> &brandsByKey()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const BrandKey &row : brandNames())
            m.insert(row.key, row.brand);
        return m;
    }();
    return map;
}

} // namespace

// Keeps the order of kBrands: a walk looking for a key inside "cnbc" meets "cnbc" before "nbc",
// which it also contains.
const QList<BrandKey> &brandNames()
{
    static const QList<BrandKey> list = [] {
        QList<BrandKey> l;
        // Read as Latin-1, one character per byte: a non-ASCII name typed into the table as UTF-8
        // would come out garbled.
        for (const KeyBrand &row : kBrands)
            l.append({QLatin1String(row.key), QLatin1String(row.brand)});
        return l;
    }();
    return list;
}

// Matches the whole key, case included: "cnn" gives "CNN", while "CNN" or "cnn.com" gives nothing.
std::optional<QString> brandForKey(const QString &key)
{
    const auto it = brandsByKey().constFind(key);
    if (it == brandsByKey().constEnd())
        return std::nullopt;
    return *it;
}

// Membership does not promise a brand: "x" and "mastodon" are here but have no row in kBrands.
const QSet<QString> &socialPlatforms()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char *key : kSocial)
            s.insert(QLatin1String(key));
        return s;
    }();
    return set;
}

// Maps a full host name to a site key, which brandForKey can turn into a name: "i.guim.co.uk"
// gives "theguardian", then "The Guardian". "yahoo" and "huffpost" have no brand row, so that
// second step gives nothing for them.
const QHash<QString, QString> &cdnDomains()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const KeyBrand &row : kCdnHosts)
            m.insert(QLatin1String(row.key), QLatin1String(row.brand));
        return m;
    }();
    return map;
}

} // namespace PlatformDetector
