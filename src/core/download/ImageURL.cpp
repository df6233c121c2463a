/*
 * Decides whether an address points to an image and builds the file name it is saved under, using
 * only the text of the address and a given time. names() is the way in for a download: it gathers
 * extension, title, brand and hash and joins them with fileName(). The guesses go from strong
 * evidence to weak and end in a fallback, so an address that reveals little still gets a usable
 * name.
 */
#include "core/download/ImageURL.h"

#include "core/base/AddressAdmission.h"
#include "core/base/PercentDecoding.h"
#include "core/base/PlatformDetector.h"
#include "core/tools/FileDigest.h"

#include <algorithm>
#include <cctype>

namespace ImageURL {

using AddressAdmission::parse;

namespace {

// Longer names first, so that a text holding "tiff" or "jpeg" does not settle on "tif" or "jpg".
const QStringList &extensionsInGuessOrder()
{
    static const QStringList order{
        QStringLiteral("jpeg"), QStringLiteral("tiff"), QStringLiteral("heic"),
        QStringLiteral("webp"), QStringLiteral("avif"), QStringLiteral("jpg"),
        QStringLiteral("png"),  QStringLiteral("gif"),  QStringLiteral("svg"),
        QStringLiteral("bmp"),  QStringLiteral("tif"),
    };
    return order;
}

constexpr qsizetype maxFileNameBytes = 255;
// Counted in code points, not UTF-16 units.
constexpr qsizetype maxIdLikeLength = 8;

bool isIdLike(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    if (codePoints.size() > maxIdLikeLength)
        return false;
    // Short runs of digits and hex letters make poor titles: "2024", "cafe" and "deadbeef" count
    // as ids, "123456789" is too long and "sunset" has other letters. Empty text counts as an id
    // too. The ASCII test keeps the argument of isxdigit() within its defined range.
    return std::all_of(codePoints.cbegin(), codePoints.cend(), [](uint c) {
        return QChar::isNumber(char32_t(c)) || (c < 0x80 && std::isxdigit(int(c)));
    });
}

bool isUsableTitle(const QString &title)
{
    return title != u"image" && !isIdLike(title);
}

// The title candidate named by a "url=" query item, if any.
std::optional<QString> titleFromQuery(const QUrl &url)
{
    if (!url.hasQuery())
        return std::nullopt;
    const QString query = url.query(QUrl::FullyEncoded);
    const qsizetype at = query.indexOf(QLatin1String("url="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    // Takes everything up to the end of the query, later items included. For "url=" followed by an
    // encoded address ending in cat.jpg and then "&w=640", the last component is "cat.jpg&w=640",
    // and cutting at the last dot leaves "cat".
    const auto decoded = PercentDecoding::decoded(query.mid(at + 4));
    if (!decoded)
        return std::nullopt;
    const auto inner = parse(*decoded);
    if (!inner)
        return std::nullopt;
    const QString name = withoutExtension(lastPathComponent(*inner));
    if (name.isEmpty() || name == u"/")
        return std::nullopt;
    return name;
}

// One path component: no "/" and no control characters.
QString asComponentText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'/')
            clean.append(u'_');
        else if (c.category() != QChar::Other_Control)
            clean.append(c);
    }
    return clean;
}

} // namespace

const QSet<QString> &imageExtensions()
{
    // Built from the ordered list, so an extension is added in one place for both the lookup and
    // the guessing.
    static const QSet<QString> set(extensionsInGuessOrder().cbegin(), extensionsInGuessOrder().cend());
    return set;
}

const QStringList &imageCDNHosts()
{
    // The leading dot limits each entry to subdomains: neither the bare domain nor a host that
    // merely ends in the same letters matches.
    static const QStringList hosts{
        QStringLiteral(".imgix.net"),      QStringLiteral(".cloudinary.com"),
        QStringLiteral(".brightspotcdn.com"), QStringLiteral(".cloudfront.net"),
        QStringLiteral(".fastly.net"),     QStringLiteral(".akamaized.net"),
    };
    return hosts;
}

const QStringList &formatMarkers()
{
    // Must stay lower case, since isImageURL() looks for them in lowered text.
    static const QStringList markers{
        QStringLiteral("format/webp"), QStringLiteral("format/jpg"), QStringLiteral("format/jpeg"),
        QStringLiteral("format/png"),  QStringLiteral("format/avif"),
    };
    return markers;
}

QString lastPathComponent(const QUrl &url)
{
    // Split while still encoded, then decoded, so an encoded slash does not divide a name:
    // "/a/b%2Fc.png" gives "b/c.png". Empty parts are skipped, so a trailing slash does not hide
    // the last name.
    const QStringList parts = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : QUrl::fromPercentEncoding(parts.last().toUtf8());
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place starts a hidden name, not an extension: ".png" has none, "a.b.png" has
    // "png". withoutExtension() uses the same test, so the two always agree on where to cut.
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString withoutExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

bool isImageURL(const QString &text)
{
    const auto url = parse(text);
    if (!url)
        return false;
    if (imageExtensions().contains(extensionOf(lastPathComponent(*url)).toLower()))
        return true;
    const QString lowered = text.toLower();
    for (const QString &marker : formatMarkers())
        if (lowered.contains(marker))
            return true;
    if (url->hasQuery()) {
        const QString query = url->query(QUrl::FullyEncoded).toLower();
        for (const QString &extension : extensionsInGuessOrder())
            if (query.contains(u'.' + extension))
                return true;
    }
    // The weakest sign: on a listed host, any path passes, even one without an extension.
    const QString host = url->host().toLower();
    return !host.isEmpty()
        && std::any_of(imageCDNHosts().cbegin(), imageCDNHosts().cend(),
                       [&](const QString &suffix) { return host.endsWith(suffix); });
}

QString guessExtension(const QUrl &url)
{
    // A known extension in the path wins, then a format marker in the path, then the query.
    // "/photo.php" with "src=cat.png" in its query gives "png"; without that query the unknown
    // "php" is returned, and "jpg" only when the path has no extension at all.
    const QString pathExtension = extensionOf(lastPathComponent(url)).toLower();
    if (imageExtensions().contains(pathExtension))
        return pathExtension;
    const QString path = url.path().toLower();
    for (const QString &extension : extensionsInGuessOrder())
        if (path.contains(QLatin1String("format/") + extension))
            return extension;
    const QString query = url.query(QUrl::FullyEncoded).toLower();
    for (const QString &extension : extensionsInGuessOrder())
        if (query.contains(u'.' + extension))
            return extension;
    if (!pathExtension.isEmpty())
        return pathExtension;
    return QStringLiteral("jpg");
}

QString title(const QUrl &url, const QDateTime &now)
{
    QString candidate = withoutExtension(lastPathComponent(url));
    // The placeholder is one that isUsableTitle() rejects, so an empty path moves on to the query
    // and then to the time.
    if (candidate.isEmpty() || candidate == u"/")
        candidate = QStringLiteral("image");
    // A second decoding, for names that were encoded twice: "my%2520cat" arrives here as
    // "my%20cat" and becomes "my cat". Text that cannot be decoded is kept as it is.
    candidate = PercentDecoding::decoded(candidate).value_or(candidate);
    if (isUsableTitle(candidate))
        return candidate;
    if (const auto named = titleFromQuery(url)) {
        if (isUsableTitle(*named))
            return *named;
    }
    // Exact only to the minute; two addresses named in the same minute still differ by the hash in
    // their file names.
    return now.toString(QStringLiteral("yyyy-MM-dd HHmm"));
}

QString brand(const QString &address)
{
    if (const auto known = PlatformDetector::brandNameFromURL(address))
        return *known;
    const auto url = parse(address);
    QString host = url ? url->host() : QString();
    host.remove(QLatin1String("www."));
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    // Takes the label before the last one: "img.site.org" gives "site". A single label is used
    // whole, and an empty host gives empty text.
    if (labels.size() >= 2)
        return labels.at(labels.size() - 2);
    return labels.value(0);
}

QString shortHash(const QString &address)
{
    return FileDigest::sha256Hex(address.toUtf8()).left(8);
}

QString fileName(const QString &brand, const QString &title, const QString &hash,
                 const QString &extension)
{
    const QString head = asComponentText(brand) + QLatin1String(" - ");
    const QString tail = QLatin1String(" [") + hash + QLatin1String("].") + asComponentText(extension);
    QString cleanTitle = asComponentText(title);
    // The limit is in UTF-8 bytes and only the title gives way. With brand "site", an
    // eight-character hash and "jpg", head and tail take 7 and 15 bytes and leave 233, so a title
    // of 100 three-byte characters is cut to 77, or 231 bytes.
    const qsizetype room = maxFileNameBytes - head.toUtf8().size() - tail.toUtf8().size();
    while (!cleanTitle.isEmpty() && cleanTitle.toUtf8().size() > room) {
        // Both halves of a surrogate pair go together; a lone half left behind would not be valid
        // text.
        const bool pair = cleanTitle.size() >= 2 && cleanTitle.back().isLowSurrogate();
        cleanTitle.chop(pair ? 2 : 1);
    }
    return head + cleanTitle + tail;
}

ImageNames names(const QString &address, const QDateTime &now)
{
    // An address that does not parse still gets a complete set of names, with "jpg" and a time as
    // title. ImageDownload::start() relies on this, as it asks for the names before it vets the
    // address.
    const QUrl url = parse(address).value_or(QUrl());
    ImageNames result;
    result.extension = guessExtension(url);
    result.title = title(url, now);
    result.brand = brand(address);
    result.shortHash = shortHash(address);
    result.fileName = fileName(result.brand, result.title, result.shortHash, result.extension);
    return result;
}

} // namespace ImageURL
