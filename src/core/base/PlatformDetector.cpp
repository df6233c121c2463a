#include "core/base/PlatformDetector.h"

#include "core/base/PlatformDetectorDetail.h"

#include <QLatin1String>
#include <QStringList>

#include <algorithm>

namespace PlatformDetector {

namespace detail {

bool containsDomain(const QString &text, const QString &domain)
{
    if (domain.isEmpty())
        return false;
    for (qsizetype at = text.indexOf(domain); at >= 0; at = text.indexOf(domain, at + 1)) {
        if (at == 0)
            return true;
        char32_t before = text.at(at - 1).unicode();
        if (QChar::isLowSurrogate(before) && at >= 2 && text.at(at - 2).isHighSurrogate())
            before = QChar::surrogateToUcs4(text.at(at - 2), text.at(at - 1));
        if (!QChar::isLetter(before) && !QChar::isDigit(before) && before != U'-')
            return true;
    }
    return false;
}

std::optional<QUrl> webAddress(const QString &text)
{
    const QUrl url(text);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString upperFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

bool holdsLetter(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.cbegin(), codePoints.cend(),
                       [](uint c) { return QChar::isLetter(char32_t(c)); });
}

} // namespace detail

using namespace detail;

namespace {

constexpr QLatin1String kImgixSuffix(".imgix.net");
// The shared host puts the customer's name first in the path.
constexpr QLatin1String kCloudinaryHost("res.cloudinary.com");

QString withoutLeadingWww(QString host)
{
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

std::optional<QString> brandOfCustomer(const QString &customer)
{
    if (auto brand = brandForKey(customer.toLower()))
        return brand;
    return upperFirst(customer);
}

} // namespace

QString toString(Platform platform)
{
    switch (platform) {
    case Platform::tiktok:
        return QStringLiteral("tiktok");
    case Platform::instagram:
        return QStringLiteral("instagram");
    case Platform::twitter:
        return QStringLiteral("twitter");
    case Platform::youtube:
        return QStringLiteral("youtube");
    case Platform::other:
        return QStringLiteral("other");
    }
    return {};
}

Platform detect(const QString &url)
{
    const auto has = [&url](const char *domain) {
        return containsDomain(url, QLatin1String(domain));
    };
    if (has("tiktok.com"))
        return Platform::tiktok;
    if (has(kInstagramDomain))
        return Platform::instagram;
    if (has("twitter.com") || has("x.com"))
        return Platform::twitter;
    if (has("youtube.com") || has("youtu.be"))
        return Platform::youtube;
    return Platform::other;
}

std::optional<QString> brandName(const QString &host)
{
    const QString name = host.toLower().remove(QLatin1String("www."));

    const auto cdn = cdnDomains().constFind(name);
    if (cdn != cdnDomains().constEnd())
        return brandForKey(*cdn);

    if (name.endsWith(kImgixSuffix)) {
        const QString customerPart = QString(name).remove(kImgixSuffix);
        if (!customerPart.isEmpty() && holdsLetter(customerPart))
            return brandOfCustomer(customerPart.section(QLatin1Char('-'), 0, 0));
    }

    QString site = name;
    for (const char *suffix : {".com", ".org", ".co.uk", ".tv", ".net", ".io"})
        site.remove(QLatin1String(suffix));
    if (auto brand = brandForKey(site))
        return brand;

    if (site.contains(QLatin1Char('.'))) {
        for (const QString &label : site.split(QLatin1Char('.'))) {
            if (auto brand = brandForKey(label))
                return brand;
        }
    }
    return std::nullopt;
}

std::optional<QString> brandNameFromURL(const QString &url)
{
    const auto address = webAddress(url);
    if (!address)
        return std::nullopt;
    const QString host = address->host().toLower();

    if (host == kCloudinaryHost) {
        const QString segment =
            address->path(QUrl::FullyDecoded).mid(1).section(QLatin1Char('/'), 0, 0);
        if (!segment.isEmpty())
            return brandOfCustomer(segment);
    }
    return brandName(withoutLeadingWww(host));
}

std::optional<QString> brandOfHost(const QString &host)
{
    if (auto brand = brandName(host))
        return brand;
    const BrandKey *best = nullptr;
    for (const BrandKey &row : brandNames()) {
        if (host.contains(row.key) && (!best || row.key.size() > best->key.size()))
            best = &row;
    }
    if (best)
        return best->brand;
    return std::nullopt;
}

bool isSocial(const QString &url, const std::optional<QString> &extractor)
{
    const QString address = url.toLower();
    for (const QString &key : socialPlatforms()) {
        for (const char *tld : {".com", ".tv", ".be", ".app", ".jp", ".social"}) {
            if (containsDomain(address, key + QLatin1String(tld)))
                return true;
        }
    }
    return extractor && socialPlatforms().contains(extractor->toLower());
}

std::optional<QString> sourceNameFromExtractorOrURL(const std::optional<QString> &extractor,
                                                    const QString &url)
{
    if (extractor && !extractor->isEmpty() && *extractor != QLatin1String("NA")
        && *extractor != QLatin1String("generic") && *extractor != QLatin1String("html5")) {
        if (auto brand = brandName(*extractor))
            return brand;
        if (extractor->toUcs4().size() < 30 && holdsLetter(*extractor))
            return *extractor;
    }

    const auto address = webAddress(url);
    if (!address)
        return std::nullopt;
    const QString host = withoutLeadingWww(address->host().toLower());
    if (auto brand = brandName(host))
        return brand;

    QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return host;
    labels.removeLast();
    return upperFirst(labels.join(QLatin1Char('.')));
}

} // namespace PlatformDetector

template <>
std::optional<PlatformDetector::Platform> fromString<PlatformDetector::Platform>(const QString &text)
{
    return caseWithText(PlatformDetector::allPlatforms, text);
}
