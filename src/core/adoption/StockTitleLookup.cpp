/*
 * Fetches a stock asset's page and extracts a title from its text. fetchGettyTitle builds the
 * address, sends one request and decodes the body strictly before handing it to parseGettyTitle,
 * which tries the embedded caption and then the title element. Every failure along the way ends as
 * an empty optional, so a caller can't tell a timeout from a page without a title.
 */
#include "core/adoption/StockTitleLookup.h"

#include "core/adoption/WebAnswer.h"
#include "core/base/Endpoints.h"

#include <QStringDecoder>

namespace StockTitleLookup {

namespace {

constexpr QLatin1String kCaptionMarker{"\"caption\":\""};
constexpr QLatin1String kTitleOpen{"<title>"};
constexpr QLatin1String kTitleClose{"</title>"};
// Order matters: the longer suffixes also end in " - Getty Images", so testing that one first
// would leave " Stock Photo" on the title.
constexpr QLatin1String kSuffixes[] = {
    QLatin1String(" Stock Footage Video - Getty Images"),
    QLatin1String(" Stock Photo - Getty Images"),
    QLatin1String(" - Getty Images"),
};
constexpr qsizetype kShortestCaption = 6;

std::optional<QString> captionOf(const QString &page)
{
    const qsizetype marker = page.indexOf(kCaptionMarker);
    if (marker < 0)
        return std::nullopt;
    const qsizetype start = marker + kCaptionMarker.size();
    const qsizetype end = page.indexOf(QLatin1Char('"'), start);
    if (end < 0)
        return std::nullopt;
    const QString caption = page.mid(start, end - start);
    // Counts code points, so a surrogate pair is one character. "Paris" has 5 and is passed over
    // in favour of the page title.
    if (caption.toUcs4().size() < kShortestCaption)
        return std::nullopt;
    return caption;
}

} // namespace

bool isAgencyProvider(const QString &provider)
{
    return provider == u"Getty Images" || provider == u"Gettyimages";
}

std::optional<QString> parseGettyTitle(const QString &page)
{
    if (auto caption = captionOf(page))
        return caption;
    const qsizetype open = page.indexOf(kTitleOpen);
    const qsizetype close = page.indexOf(kTitleClose);
    // Both tags are searched from the start of the page, so the closing one may come first. With
    // "<title>" at 10, the closing tag must be at 17 or later, or the length below would be
    // negative.
    if (open < 0 || close < 0 || close < open + kTitleOpen.size())
        return std::nullopt;
    QString title = page.mid(open + kTitleOpen.size(), close - open - kTitleOpen.size());
    for (const QLatin1String suffix : kSuffixes) {
        if (title.endsWith(suffix)) {
            title.chop(suffix.size());
            break;
        }
    }
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

QFuture<std::optional<QString>> fetchGettyTitle(QNetworkAccessManager &network, const QString &assetId,
                                                std::chrono::milliseconds timeout)
{
    // One escaped path segment, as the asset-info look-up sends it: a name may hold "?", "#" or
    // "/", and none of them may steer the request to another page of the host.
    const auto url = Endpoints::segmentURL(Endpoint::StockAgency, QStringLiteral("/detail/"), assetId);
    if (!url)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    QNetworkRequest request(*url);
    request.setRawHeader("User-Agent", "Mozilla/5.0");
    return getOnce(network, request, timeout).then([](const WebAnswer &answer) {
        if (!answer.answered)
            return std::optional<QString>();
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString page = utf8.decode(answer.body);
        // The decoder works only when its result is turned into a QString, so the error is read
        // after that. Stateless makes a sequence cut off at the end of the body an error too.
        if (utf8.hasError())
            return std::optional<QString>();
        return parseGettyTitle(page);
    });
}

} // namespace StockTitleLookup
