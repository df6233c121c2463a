/*
 * Works out, from a source's address and display name, where its creator's name links to and what
 * stands in its picture cell. thumbnailCellHTML returns finished markup, trying the demo picture,
 * then a preview image by video id, then a lettered placeholder. creatorURL returns a bare
 * address, which the page still has to escape. Both tables are read from the top and the first hit
 * wins, so the order of their rows matters.
 */
#include "core/report/HTMLCreatorLinks.h"

#include "core/base/Endpoints.h"
#include "core/report/CitationParts.h"
#include "core/report/HTMLEscape.h"
#include "core/timeline/FileNameText.h"

#include <QUrl>

#include <array>

namespace ProjectAnalysis {

namespace {

struct ProfileHost
{
    std::array<const char *, 2> domains; // either one in the address decides; the second may be null
    // Ends exactly where the handle begins, since the encoded handle is simply appended.
    const char *profilePrefix;
};

// In the order they are tested: an address naming two platforms counts as the first.
constexpr std::array<ProfileHost, 6> profileHosts{{
    {{"youtube.com", "youtu.be"}, "https://www.youtube.com/@"},
    {{"tiktok.com", nullptr}, "https://www.tiktok.com/@"},
    {{"instagram.com", nullptr}, "https://www.instagram.com/"},
    {{"twitter.com", "x.com"}, "https://x.com/"},
    {{"vimeo.com", nullptr}, "https://vimeo.com/"},
    {{"bsky.app", "bsky.social"}, "https://bsky.app/profile/"},
}};

struct DemoKeywords
{
    const char *first;
    const char *second;
    const char *picture;
};

// The key text is lower-cased before the search, so the keywords must be lower case too. A text
// with both "reuters" and "wildfire" takes the second row and never reaches the third.
constexpr std::array<DemoKeywords, 6> demoKeywords{{
    {"ap news", "heavy rainfall", "demo-thumb-apnews"},
    {"reuters", "storm surge", "demo-thumb-reuters"},
    {"bbc", "wildfire", "demo-thumb-bbc"},
    {"afp", "emergency", "demo-thumb-afp"},
    {"nbc", "governor", "demo-thumb-nbc"},
    {"getty", "marathon", "demo-thumb-getty"},
}};

QString placeholderHTML(QStringView letter)
{
    return QStringLiteral("<div class=\"thumb-placeholder\">") + htmlEscaped(letter) + QStringLiteral("</div>");
}

} // namespace

std::optional<QString> creatorURL(const MatchedSource &source)
{
    // The view is narrowed without copying, and only at the ends: "@some@name@" becomes
    // "some@name". A name of nothing but "@" ends up empty and gives no link.
    QStringView handle(source.displayName);
    while (handle.startsWith(u'@'))
        handle = handle.sliced(1);
    while (handle.endsWith(u'@'))
        handle.chop(1);
    if (handle.isEmpty())
        return std::nullopt;
    // The domains are lower case and the search is case-sensitive, so the address is lowered
    // first.
    const QString address = source.sourceURL.toLower();
    for (const ProfileHost &host : profileHosts) {
        for (const char *domain : host.domains) {
            if (domain && address.contains(QLatin1String(domain)))
                // The handle is a name from a page: encoded, it cannot reach another path or a query.
                return QLatin1String(host.profilePrefix)
                     + QString::fromLatin1(QUrl::toPercentEncoding(handle.toString()));
        }
    }
    return std::nullopt;
}

QString demoPictureName(const QString &keyText)
{
    for (const DemoKeywords &row : demoKeywords) {
        if (keyText.contains(QLatin1String(row.first)) || keyText.contains(QLatin1String(row.second)))
            return QLatin1String(row.picture);
    }
    return QStringLiteral("demo-thumb-bbc");
}

QString demoThumbHTML(const MatchedSource &source, const ReportState &state, const ReportEnv &env)
{
    const QString key = (source.originalSource ? state.attribution(*source.originalSource) : source.fullTitle).toLower();
    // An unset provider and one that returns no bytes both end in the same placeholder.
    const QByteArray jpeg = env.demoPicture ? env.demoPicture(demoPictureName(key)) : QByteArray();
    if (jpeg.isEmpty())
        return placeholderHTML(u"D");
    // The picture is embedded as base64, so the page needs no image file beside it.
    return QStringLiteral("<img src=\"data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64())
         + QStringLiteral("\" class=\"thumb\" alt=\"\">");
}

QString videoThumbnailHost()
{
    QString host = Endpoints::base(Endpoint::VideoThumbnails).toString(QUrl::FullyEncoded);
    // The image path is appended with its own leading slash, so one left here would be doubled.
    while (host.endsWith(u'/'))
        host.chop(1);
    return host;
}

QString thumbnailCellHTML(const MatchedSource &source, const ReportState &state, const ReportEnv &env,
                          const QString &imageHost)
{
    if (state.fromDemo && state.onboardingStep == 2)
        return demoThumbHTML(source, state, env);
    // A video id is eleven characters of letters, digits, "-" and "_": nothing in it needs encoding.
    if (const auto id = TimelineAnalysis::extractYouTubeVideoId(source.sourceURL))
        return QStringLiteral("<img src=\"") + htmlEscaped(imageHost) + QStringLiteral("/vi/") + htmlEscaped(*id)
             + QStringLiteral("/mqdefault.jpg\" class=\"thumb\" loading=\"lazy\" alt=\"\">");
    // Kept in a local because the view on its first letter points into it; an empty name gives an
    // empty placeholder.
    const QString platform = citationPlatformName(source.sourceURL, source.filename, sourceReportRules());
    return placeholderHTML(QStringView(platform).left(1));
}

} // namespace ProjectAnalysis
