/*
 * Recognizes a stock library from a clip's file name alone and, where the name carries an asset
 * id, builds the address of the asset's page. detectStock tries its rules from top to bottom and
 * returns at the first that holds, so moving a rule can change the answer for a name that fits
 * several. Rules that rest on a mere word in the name give a provider without id or page. The
 * expressions sit in one shared Patterns object, and only the Getty Images rule fills in a title.
 */
#include "core/timeline/StockRules.h"

#include "core/timeline/PathText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace TimelineAnalysis {

namespace {

// The agencies' public sites; the asset pages are these hosts with the rules' paths.
const QString kGettyImages = QStringLiteral("https://www.gettyimages.com");
const QString kAdobeStock = QStringLiteral("https://stock.adobe.com");
const QString kShutterstock = QStringLiteral("https://www.shutterstock.com");
const QString kPond5 = QStringLiteral("https://www.pond5.com");
const QString kPexels = QStringLiteral("https://www.pexels.com");
const QString kUnsplash = QStringLiteral("https://unsplash.com");

// The rules' expressions, compiled once and shared by every thread (matching is const).
struct Patterns
{
    static QRegularExpression make(const char *pattern)
    {
        // With Unicode properties \w also takes letters beyond ASCII, so a creator's name in
        // another script does not break the Pexels match.
        return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::UseUnicodePropertiesOption);
    }
    // Only the two initials may vary in case: "gettyimages-12" matches, "GETTYIMAGES-12" does not.
    const QRegularExpression getty = make("[Gg]etty[Ii]mages-(\\d+)");
    const QRegularExpression adobe = make("AdobeStock_(\\d+)");
    const QRegularExpression shutterstock = make("shutterstock_(\\d+)");
    const QRegularExpression trailingId = make("(\\d{8,})$");
    const QRegularExpression pond5 = make("[Pp]ond5[_-](\\d+)");
    const QRegularExpression pexels = make("pexels-[\\w-]+(\\d{5,})");
    const QRegularExpression trailingDigits = make("\\d{5,}$");
};

const Patterns &patterns()
{
    // A local static is built on the first call, and the language makes threads that arrive
    // meanwhile wait for it.
    static const Patterns compiled;
    return compiled;
}

StockInfo stock(const char *provider, QString assetId = {}, std::optional<QString> url = std::nullopt)
{
    return StockInfo{QString::fromLatin1(provider), std::move(assetId), std::move(url), std::nullopt, std::nullopt};
}

// The words a Getty Images name carries after its asset number: up to the first dot, without
// blanks, hyphens and underscores at either end, those inside becoming blanks.
std::optional<QString> gettyTitle(const QString &afterNumber)
{
    // Given "-red_barn.mov", the steps below leave "-red_barn", then "red_barn", then "red barn".
    // A name that ends right after its number, as in ".mov", leaves nothing and gives no title.
    const auto isEdge = [](QChar c) { return c == u' ' || c == u'-' || c == u'_'; };
    QStringView rest(afterNumber);
    const qsizetype dot = rest.indexOf(u'.');
    if (dot >= 0)
        rest = rest.first(dot);
    while (!rest.isEmpty() && isEdge(rest.front()))
        rest = rest.sliced(1);
    while (!rest.isEmpty() && isEdge(rest.back()))
        rest.chop(1);
    if (rest.isEmpty())
        return std::nullopt;
    QString title = rest.toString();
    title.replace(u'-', u' ').replace(u'_', u' ');
    return title;
}

bool isPhotoExtension(const QString &extension)
{
    static const std::array<QLatin1String, 9> photos{
        QLatin1String("jpg"), QLatin1String("jpeg"), QLatin1String("png"), QLatin1String("tiff"), QLatin1String("tif"),
        QLatin1String("webp"), QLatin1String("heic"), QLatin1String("gif"), QLatin1String("bmp")};
    // The list is in lower case, so "JPG" has to be lowered before the search.
    const QString lower = extension.toLower();
    return std::find(photos.begin(), photos.end(), lower) != photos.end();
}

} // namespace

std::optional<StockInfo> detectStock(const QString &filename)
{
    const QString name = PathText::lastComponent(filename);
    const QString lower = name.toLower();
    const Patterns &p = patterns();

    if (const auto m = p.getty.match(name); m.hasMatch()) {
        const QString id = m.captured(1);
        StockInfo info = stock("Getty Images", id, kGettyImages + QStringLiteral("/detail/photo/") + id);
        info.title = gettyTitle(name.sliced(m.capturedEnd(0)));
        return info;
    }
    if (const auto m = p.adobe.match(name); m.hasMatch())
        return stock("Adobe Stock", m.captured(1), kAdobeStock + u'/' + m.captured(1));
    if (const auto m = p.shutterstock.match(name); m.hasMatch())
        return stock("Shutterstock", m.captured(1), kShutterstock + QStringLiteral("/video/clip-") + m.captured(1));
    const bool stockPhoto = name.startsWith(QLatin1String("stock-photo-"));
    if (stockPhoto || name.startsWith(QLatin1String("stock-video-"))) {
        // The extension is taken off first because the expression is anchored at the end.
        // "stock-photo-barn-12345678.jpg" gives the id 12345678 and an image page. With fewer than
        // 8 trailing digits the name falls through to the rules below.
        if (const auto m = p.trailingId.match(PathText::withoutExtension(name)); m.hasMatch()) {
            const QString id = m.captured(1);
            return stock("Shutterstock", id,
                         kShutterstock + (stockPhoto ? QStringLiteral("/image-photo/") : QStringLiteral("/video/clip-")) + id);
        }
    }
    if (const auto m = p.pond5.match(name); m.hasMatch())
        return stock("Pond5", m.captured(1), kPond5 + QStringLiteral("/stock-footage/") + m.captured(1));
    if (lower.startsWith(QLatin1String("artgrid")))
        return stock("Artgrid");
    // The two short tags are looked for in the name as written, capitals included, while the
    // library's full name counts in any case.
    if (lower.contains(QLatin1String("storyblocks")) || name.contains(QLatin1String("_SBV-"))
        || name.contains(QLatin1String("_SBI-")))
        return stock("Storyblocks");
    if (lower.startsWith(QLatin1String("envato")))
        return stock("Envato Elements");
    // For "pexels-jane-1234567.mp4" the greedy middle part leaves the group just "34567";
    // searching the whole match for its trailing digits gives back "1234567".
    if (const auto m = p.pexels.match(name); m.hasMatch()) {
        // The expression's group may hold only the last five digits of a longer run.
        const QString id = p.trailingDigits.match(m.captured(0)).captured(0);
        // Anything without a photo extension or "pexels-photo" in its name gets a video page.
        const bool photo = isPhotoExtension(PathText::extension(name)) || lower.contains(QLatin1String("pexels-photo"));
        return stock("Pexels", id, kPexels + (photo ? QStringLiteral("/photo/") : QStringLiteral("/video/")) + id);
    }
    if (lower.startsWith(QLatin1String("pixabay")))
        return stock("Pixabay");
    // "es_" counts only at the start, as it also ends ordinary words: "scenes_01.wav" must not
    // match.
    if (lower.startsWith(QLatin1String("es_")) || lower.contains(QLatin1String("epidemicsound")))
        return stock("Epidemic Sound");
    // Inside a name the word needs an underscore before it: "my_artlist_song.wav" matches,
    // "my-artlist.wav" does not.
    if (lower.startsWith(QLatin1String("artlist")) || lower.contains(QLatin1String("_artlist")))
        return stock("Artlist");
    if (lower.contains(QLatin1String("audiojungle")))
        return stock("AudioJungle");
    if (lower.contains(QLatin1String("premiumbeat")))
        return stock("PremiumBeat");
    if (lower.contains(QLatin1String("musicbed")))
        return stock("Musicbed");
    if (lower.contains(QLatin1String("soundstripe")))
        return stock("Soundstripe");
    // The first test covers a name without an extension, the second one where a dot follows.
    if (lower.endsWith(QLatin1String("-unsplash")) || lower.contains(QLatin1String("-unsplash."))) {
        const QStringList parts = name.split(u'-');
        // The id is the part before the last: "jane-doe-AbC123xyz-unsplash.jpg" splits into four
        // parts and gives "AbC123xyz". A name with fewer than 3 parts, or with under 6 characters
        // in that place, such as "red-barn-unsplash.jpg", names the library only.
        if (parts.size() >= 3 && parts.at(parts.size() - 2).size() >= 6) {
            const QString id = parts.at(parts.size() - 2);
            return stock("Unsplash", id, kUnsplash + QStringLiteral("/photos/") + id);
        }
        return stock("Unsplash");
    }
    return std::nullopt;
}

} // namespace TimelineAnalysis
