#include "core/media/FileNameSourceDetectors.h"

#include "core/media/FileNameParts.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace ImageMetadata {

namespace {

using FileNameParts::allNumbers;
using FileNameParts::splitAtUnderscoresAndHyphens;
using FileNameParts::withoutExtension;

// The longest run of number characters right after the first occurrence of a prefix, trying the
// prefixes in order; later occurrences of a prefix are not tried. Empty when no prefix gives one.
QString extractId(const QString &folded, std::initializer_list<const char16_t *> prefixes)
{
    for (const char16_t *prefix : prefixes) {
        const QStringView marker(prefix);
        const qsizetype at = folded.indexOf(marker);
        if (at < 0)
            continue;
        const qsizetype start = at + marker.size();
        qsizetype end = start;
        while (end < folded.size() && folded.at(end).isNumber())
            ++end;
        if (end > start)
            return folded.mid(start, end - start);
    }
    return {};
}

// The last piece, from the end, that is made only of number characters and is at least
// `minimumLength` long (never empty).
QString lastNumberPiece(const QStringList &pieces, qsizetype minimumLength)
{
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it)
        if (!it->isEmpty() && it->size() >= minimumLength && allNumbers(*it))
            return *it;
    return {};
}

// Free-photo ids are case-sensitive, so they come from the name as written: the piece just before
// the first piece that reads "unsplash".
QString unsplashId(const QString &filename)
{
    const QStringList pieces = withoutExtension(filename).split(u'-');
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (pieces.at(i).toLower() == u"unsplash")
            return i > 0 ? pieces.at(i - 1) : QString();
    return {};
}

struct MusicLibrary
{
    std::array<const char16_t *, 2> keyWords;
    const char16_t *name;
};

constexpr std::array<MusicLibrary, 8> musicLibraries{{
    {{u"epidemic", nullptr}, u"Epidemic Sound"},
    {{u"artlist", nullptr}, u"Artlist"},
    {{u"musicbed", nullptr}, u"Musicbed"},
    {{u"soundsnap", nullptr}, u"Soundsnap"},
    {{u"soundstripe", nullptr}, u"Soundstripe"},
    {{u"motionarray", u"motion_array"}, u"Motion Array"},
    {{u"storyblocks", nullptr}, u"Storyblocks"},
    {{u"envato", nullptr}, u"Envato Elements"},
}};

// A marker set off by "_" or "-" from the rest of an upper-cased base name: at its start, in its
// middle with the same separator on both sides, or at its end.
bool hasSetOffMarker(const QString &upperBase, const QString &marker)
{
    for (const QChar separator : {u'_', u'-'}) {
        if (upperBase.startsWith(marker + separator)
            || upperBase.contains(separator + marker + separator)
            || upperBase.endsWith(separator + marker))
            return true;
    }
    return false;
}

} // namespace

std::optional<StockProviderMatch> detectStockProvider(const QString &filename)
{
    const QString folded = withoutExtension(filename.toLower());
    const auto has = [&folded](const char16_t *marker) { return folded.contains(QStringView(marker)); };
    const auto match = [](const char16_t *provider, const QString &assetId) {
        return std::optional(StockProviderMatch{QString::fromUtf16(provider), assetId});
    };

    if (has(u"gettyimages") || has(u"getty-"))
        return match(u"Getty Images", extractId(folded, {u"gettyimages-", u"getty-"}));
    if (has(u"istock-") || has(u"istockphoto-"))
        return match(u"iStock", extractId(folded, {u"istock-", u"istockphoto-"}));
    if (has(u"shutterstock") || folded.startsWith(u"stock-photo-")
        || folded.startsWith(u"stock-video-"))
        return match(u"Shutterstock", extractId(folded, {u"shutterstock_", u"shutterstock-",
                                                         u"stock-photo-", u"stock-video-"}));
    if (has(u"adobestock"))
        return match(u"Adobe Stock", extractId(folded, {u"adobestock_", u"adobestock-"}));
    if (has(u"pexels"))
        return match(u"Pexels", lastNumberPiece(folded.split(u'-'), 1));
    if (folded.endsWith(u"-unsplash") || has(u"-unsplash."))
        return match(u"Unsplash", unsplashId(filename));
    if (has(u"alamy"))
        return match(u"Alamy", extractId(folded, {u"alamy-"}));
    if (has(u"dreamstime"))
        return match(u"Dreamstime", extractId(folded, {u"dreamstime_"}));
    if (has(u"pond5"))
        return match(u"Pond5", lastNumberPiece(splitAtUnderscoresAndHyphens(folded), 5));
    return std::nullopt;
}

std::optional<WireServiceInfo> detectWireService(const QString &filename)
{
    struct Agency
    {
        const char16_t *code;
        const char16_t *name;
    };
    // APTN before AP: "APTN_" also starts with "AP".
    static constexpr std::array<Agency, 3> agencies{{
        {u"APTN", u"Associated Press (APTN)"},
        {u"AP", u"Associated Press"},
        {u"AFP", u"Agence France-Presse"},
    }};

    const QString base = withoutExtension(filename);
    const QString upper = base.toUpper();
    for (const Agency &agency : agencies) {
        const QString code = QString::fromUtf16(agency.code);
        if (!upper.startsWith(code + u'_') && !upper.startsWith(code + u'-'))
            continue;
        return WireServiceInfo{code, QString::fromUtf16(agency.name),
                               splitAtUnderscoresAndHyphens(base).value(1)};
    }
    return std::nullopt;
}

bool detectScreenRecording(const QString &filename)
{
    const QString folded = filename.toLower();
    return folded.contains(u"screen recording") || folded.contains(u"screen_recording")
        || folded.startsWith(u"rpreplay_final_") || folded.startsWith(u"screenrecord");
}

std::optional<QString> detectHandout(const QString &filename)
{
    const QString upper = withoutExtension(filename).toUpper();
    if (hasSetOffMarker(upper, QStringLiteral("POOL")))
        return QStringLiteral("Pool footage");
    if (upper.contains(u"HANDOUT"))
        return QStringLiteral("Press handout");
    if (hasSetOffMarker(upper, QStringLiteral("EPK")))
        return QStringLiteral("EPK");
    return std::nullopt;
}

std::optional<QString> detectMusicLibrary(const QString &filename)
{
    const QString folded = filename.toLower();
    for (const MusicLibrary &library : musicLibraries) {
        for (const char16_t *keyWord : library.keyWords)
            if (keyWord && folded.contains(QStringView(keyWord)))
                return QString::fromUtf16(library.name);
    }
    return std::nullopt;
}

} // namespace ImageMetadata
