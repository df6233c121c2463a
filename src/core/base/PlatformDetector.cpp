/*
 * Names the platform, brand or source behind an address, using text tests and constant tables.
 * brandNameFromURL() reads a plain host directly and parses other addresses in full; either way
 * the host ends in brandName(), unless the path names a customer. brandOfHost() and
 * sourceNameFromExtractorOrURL() also start from brandName() and add their own fallbacks. The one
 * thing kept between calls is an index of the brand keys, built on first use and not changed
 * afterwards.
 */
#include "core/base/PlatformDetector.h"

#include "core/base/PlatformDetectorDetail.h"

#include <QLatin1String>
#include <QStringList>

#include <algorithm>
#include <array>
#include <type_traits>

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
        // A character beyond the first 65,536 takes two units; they are joined so that the letter
        // test sees the whole character, not half of it.
        if (QChar::isLowSurrogate(before) && at >= 2 && text.at(at - 2).isHighSurrogate())
            before = QChar::surrogateToUcs4(text.at(at - 2), text.at(at - 1));
        if (!QChar::isLetter(before) && !QChar::isDigit(before) && before != U'-')
            return true;
    }
    return false;
}

std::optional<QUrl> webAddress(const QString &text)
{
    // Without a scheme QUrl reads "example.com/a" as a relative path with no host, so such text
    // gives nothing.
    const QUrl url(text);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString upperFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Taking both units of a surrogate pair keeps the first character whole.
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

// Gives a name even for a customer without a key: the text as written, with its first letter
// raised.
std::optional<QString> brandOfCustomer(const QString &customer)
{
    if (auto brand = brandForKey(customer.toLower()))
        return brand;
    return upperFirst(customer);
}

} // namespace

QString toString(Platform platform)
{
    // With no default case, the compiler can warn when a new platform is not handled here; the
    // empty text after the switch serves only values outside the enum.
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

    // A host in this table is settled here: if its key has no brand, the rules below are not
    // tried.
    const auto cdn = cdnDomains().constFind(name);
    if (cdn != cdnDomains().constEnd())
        return brandForKey(*cdn);

    // The customer is the part before the first hyphen: "acme-news.imgix.net" gives "acme", shown
    // as "Acme" if it has no key. A part without letters, such as "12345", falls through to the
    // rules below.
    if (name.endsWith(kImgixSuffix)) {
        const QString customerPart = QString(name).remove(kImgixSuffix);
        if (!customerPart.isEmpty() && holdsLetter(customerPart))
            return brandOfCustomer(customerPart.section(QLatin1Char('-'), 0, 0));
    }

    // "news.bbc.co.uk" becomes "news.bbc" here; if that is no key as a whole, its labels are tried
    // from left to right.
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

namespace {

constexpr bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

constexpr bool isAsciiLetterOrDigit(char16_t c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

bool isCustomerHost(QStringView host)
{
    return host.compare(kCloudinaryHost, Qt::CaseInsensitive) == 0;
}

bool isCustomerHost(QByteArrayView host)
{
    return QLatin1String(host.data(), host.size()).compare(kCloudinaryHost, Qt::CaseInsensitive) == 0;
}

// Where plainHost() finds the host in `url`, by position; nothing when it finds none. A host in
// this form is one that QUrl takes as it stands, only lower-casing it: no address of an IP
// (every label starts with a letter), no international name to decode, nothing it would reject.
template <typename View>
std::optional<View> plainHostIn(View url)
{
    // The limits DNS sets for a label and a whole name; anything longer is left to the full parse.
    constexpr qsizetype longestLabel = 63;
    constexpr qsizetype longestHost = 253;
    // Bytes pass through uchar so that those above 127 do not turn negative; both kinds of view
    // then share the same ASCII tests.
    const auto at = [&url](qsizetype i) -> char16_t {
        if constexpr (std::is_same_v<View, QByteArrayView>)
            return uchar(url[i]);
        else
            return url[i].unicode();
    };
    const qsizetype size = url.size();
    if (size == 0 || !isAsciiLetter(at(0)))
        return std::nullopt;
    qsizetype i = 1;
    while (i < size && (isAsciiLetterOrDigit(at(i)) || at(i) == u'+' || at(i) == u'-' || at(i) == u'.'))
        ++i;
    // The length is tested first, which keeps the three reads inside the text.
    if (size - i < 3 || at(i) != u':' || at(i + 1) != u'/' || at(i + 2) != u'/')
        return std::nullopt;
    const qsizetype begin = i + 3;
    qsizetype label = begin; // where the current label starts
    // Runs one step past the end and reads a "/" there, so a host that ends the text has its last
    // label checked like the others and the loop always leaves by a break or a return.
    for (i = begin; i <= size; ++i) {
        const char16_t c = i < size ? at(i) : u'/';
        const bool hostEnds = c == u'/' || c == u'?' || c == u'#';
        if (hostEnds || c == u'.') {
            const qsizetype length = i - label;
            // An empty label is refused first, so at(i - 1) is a character of this label. This
            // also turns away "a..b" and a host with a trailing dot.
            if (length == 0 || length > longestLabel || at(i - 1) == u'-')
                return std::nullopt;
            // Setting bit 0x20 lower-cases an ASCII letter, so "XN--" is caught like "xn--".
            if (length >= 4 && (at(label) | 0x20) == u'x' && (at(label + 1) | 0x20) == u'n' && at(label + 2) == u'-'
                && at(label + 3) == u'-')
                return std::nullopt;
            if (hostEnds)
                break;
            label = i + 1;
        } else if (i == label ? !isAsciiLetter(c) : !isAsciiLetterOrDigit(c) && c != u'-') {
            // A user name's "@", a port's ":" and non-ASCII characters end here, which sends those
            // addresses to the full parse.
            return std::nullopt;
        }
    }
    const View host = url.sliced(begin, i - begin);
    if (host.size() > longestHost || isCustomerHost(host))
        return std::nullopt;
    return host;
}

} // namespace

std::optional<QByteArrayView> plainHost(QByteArrayView url)
{
    return plainHostIn(url);
}

std::optional<QStringView> plainHost(QStringView url)
{
    return plainHostIn(url);
}

std::optional<QString> brandNameFromURL(const QString &url)
{
    // Parsing an address takes far longer than reading the host of a plain one, and a history
    // names a library's every address.
    if (const auto host = plainHost(QStringView(url)))
        return brandName(withoutLeadingWww(host->toString().toLower()));
    const auto address = webAddress(url);
    if (!address)
        return std::nullopt;
    const QString host = address->host().toLower();

    // A path of "/acme/image/a.jpg" gives "acme". With no first segment, the host itself is looked
    // up below.
    if (host == kCloudinaryHost) {
        const QString segment =
            address->path(QUrl::FullyDecoded).mid(1).section(QLatin1Char('/'), 0, 0);
        if (!segment.isEmpty())
            return brandOfCustomer(segment);
    }
    return brandName(withoutLeadingWww(host));
}

namespace {

// The rows of brandNames() by the first character of their keys (all ASCII), in table order.
const std::array<QList<qsizetype>, 128> &keysByFirstCharacter()
{
    // A local static is initialised once even when several threads arrive together, and is only
    // read afterwards.
    static const std::array<QList<qsizetype>, 128> index = [] {
        std::array<QList<qsizetype>, 128> byFirst;
        const QList<BrandKey> &rows = brandNames();
        for (qsizetype k = 0; k < rows.size(); ++k) {
            // The next line needs this of every key: an empty one has no first character, and one
            // starting beyond ASCII would index outside the array.
            Q_ASSERT(!rows.at(k).key.isEmpty() && rows.at(k).key.at(0).unicode() < byFirst.size());
            byFirst[rows.at(k).key.at(0).unicode()].append(k);
        }
        return byFirst;
    }();
    return index;
}

} // namespace

std::optional<QString> brandOfHost(const QString &host)
{
    if (auto brand = brandName(host))
        return brand;
    // Each place of the host is compared with the keys that begin with its character: searching
    // the host for every key in turn was half the time a history's load spent on a new site.
    const QList<BrandKey> &rows = brandNames();
    const auto &byFirst = keysByFirstCharacter();
    const char16_t *const text = reinterpret_cast<const char16_t *>(host.constData());
    const qsizetype size = host.size();
    qsizetype best = -1; // the longest key held; of keys as long, the first in the table
    for (qsizetype at = 0; at < size; ++at) {
        // No key begins with such a character, and skipping it keeps the index within the array.
        if (text[at] >= byFirst.size())
            continue;
        for (const qsizetype k : byFirst[text[at]]) {
            const QString &key = rows.at(k).key;
            if (key.size() > size - at)
                continue;
            // A key that could not win is dropped before its text is compared. With keys "nbc" and
            // "nbcnews", the host "mynbcnews" ends with the longer one in either table order.
            if (best >= 0) {
                const qsizetype bestSize = rows.at(best).key.size();
                if (key.size() < bestSize || (key.size() == bestSize && k > best))
                    continue;
            }
            if (std::equal(text + at, text + at + key.size(), reinterpret_cast<const char16_t *>(key.constData())))
                best = k;
        }
    }
    if (best >= 0)
        return rows.at(best).brand;
    return std::nullopt;
}

bool isSocial(const QString &url, const std::optional<QString> &extractor)
{
    // containsDomain() is case-sensitive and the keys are lower case, so the address has to be
    // lower-cased first.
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
    // These values name no site, so they go straight on to the address.
    if (extractor && !extractor->isEmpty() && *extractor != QLatin1String("NA")
        && *extractor != QLatin1String("generic") && *extractor != QLatin1String("html5")) {
        if (auto brand = brandName(*extractor))
            return brand;
        // An extractor without a brand is used as written if it is under 30 characters, counted as
        // code points, and holds a letter; otherwise the address decides.
        if (extractor->toUcs4().size() < 30 && holdsLetter(*extractor))
            return *extractor;
    }

    const auto address = webAddress(url);
    if (!address)
        return std::nullopt;
    const QString host = withoutLeadingWww(address->host().toLower());
    if (auto brand = brandName(host))
        return brand;

    // Only the last label is dropped: "news.example.com" becomes "News.example". A host of one
    // label, such as "localhost", is returned unchanged.
    QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return host;
    labels.removeLast();
    return upperFirst(labels.join(QLatin1Char('.')));
}

} // namespace PlatformDetector

// Works from allPlatforms, so a platform added to the enum must be added to that list as well.
template <>
std::optional<PlatformDetector::Platform> fromString<PlatformDetector::Platform>(const QString &text)
{
    return caseWithText(PlatformDetector::allPlatforms, text);
}
