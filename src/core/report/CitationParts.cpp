#include "core/report/CitationParts.h"

#include "core/base/PlatformDetector.h"
#include "core/base/PlatformDetectorDetail.h"
#include "core/history/MonthNames.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace ProjectAnalysis {

namespace {

const QString emDash = QStringLiteral(" \u2014 ");

// "\"X\"" and "\"X.\"".
QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

QString quotedWithPeriod(const QString &text)
{
    return u'"' + text + QStringLiteral(".\"");
}

// The pieces, written only when `value` is not empty.
QString when(const QString &value, const QString &before, const QString &after = QString())
{
    return value.isEmpty() ? QString() : before + value + after;
}

QString value(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// " (a, b)" of the non-empty items; nothing when all are empty.
QString list(const QStringList &items)
{
    QStringList present;
    for (const QString &item : items) {
        if (!item.isEmpty())
            present.append(item);
    }
    return present.isEmpty() ? QString() : QStringLiteral(" (") + present.join(QStringLiteral(", ")) + u')';
}

// A decimal integer with an optional sign and nothing else; `fallback` for any other text.
qint64 decimalOr(const QString &text, qint64 fallback)
{
    const qsizetype digitsFrom = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (text.size() == digitsFrom)
        return fallback;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return fallback;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? number : fallback;
}

const QSet<QString> &imageExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("tiff"),
        QStringLiteral("tif"),  QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("bmp"),  QStringLiteral("gif")};
    return extensions;
}

struct AddressTest
{
    const char *domains[2];
    const char *platform;
    bool stockAgency;
};

// In the order they are tried; the first hit names the platform.
const AddressTest addressTests[] = {
    {{"twitter.com", "x.com"}, "X/Twitter", false},
    {{"facebook.com", "fb.watch"}, "Facebook", false},
    {{"bsky.app", "bsky.social"}, "Bluesky", false},
    {{"unsplash.com", nullptr}, "Unsplash", true},
    {{"pexels.com", nullptr}, "Pexels", true},
    {{"gettyimages.com", nullptr}, "Getty Images", true},
    {{"shutterstock.com", nullptr}, "Shutterstock", true},
    {{"stock.adobe.com", nullptr}, "Adobe Stock", true},
    {{"pond5.com", nullptr}, "Pond5", true},
    {{"artgrid.io", nullptr}, "Artgrid", true},
    {{"storyblocks.com", nullptr}, "Storyblocks", true},
};

// The values of an original-source entry.
struct WorkValues
{
    QString title;
    QString year;     // "n.d." when the record has none
    QString listYear; // the year inside a list: empty for "n.d."
    QString url;
    QString director, studio, developer, platform, episodeTitle, creator, agency, license, assetId;
    QString se;       // "S1E2", "S1", or empty without a season
    QString provider; // "Stock" when the record has none
    QString source;   // the agency, else the provider
};

WorkValues workValues(const OriginalSource &os, const QString &obtainedURL, const CitationRules &rules)
{
    WorkValues v;
    v.title = os.title;
    v.year = value(os.year).isEmpty() ? QStringLiteral("n.d.") : *os.year;
    v.listYear = v.year == QLatin1String("n.d.") ? QString() : v.year;
    v.url = obtainedURL;
    v.director = value(os.director);
    v.studio = value(os.studio);
    v.developer = value(os.developer);
    v.platform = value(os.platform);
    v.episodeTitle = value(os.episodeTitle);
    v.creator = value(os.creator);
    v.agency = value(os.agency);
    v.license = value(os.license);
    v.assetId = rules.stockAssetId ? value(os.assetId) : QString();
    if (!value(os.season).isEmpty())
        v.se = u'S' + *os.season + when(value(os.episode), QStringLiteral("E"));
    v.provider = value(os.provider).isEmpty() ? QStringLiteral("Stock") : *os.provider;
    v.source = v.agency.isEmpty() ? v.provider : v.agency;
    return v;
}

using Style = CitationStyle;

QString filmEntry(const WorkValues &v, Style style)
{
    switch (style) {
    case Style::Mla:
        return v.title + u'.' + when(v.director, QStringLiteral(" Directed by "), QStringLiteral(","))
               + when(v.studio, QStringLiteral(" "), QStringLiteral(",")) + u' ' + v.year + u'.'
               + when(v.url, QStringLiteral(" Obtained via "), QStringLiteral("."));
    case Style::Chicago:
        return when(v.director, QString(), QStringLiteral(", dir. ")) + v.title + u'.'
               + when(v.studio, QStringLiteral(" "), QStringLiteral(",")) + u' ' + v.year + u'.'
               + when(v.url, QStringLiteral(" Obtained via "), QStringLiteral("."));
    case Style::Apa:
        return when(v.director, QString(), QStringLiteral(" (Dir.). ")) + u'(' + v.year + QStringLiteral("). ")
               + v.title + QStringLiteral(" [Film].") + when(v.studio, QStringLiteral(" "), QStringLiteral("."))
               + when(v.url, QStringLiteral(" Retrieved from "));
    case Style::Plain:
        return quoted(v.title) + list({v.listYear, when(v.director, QStringLiteral("dir. ")), v.studio});
    }
    return {};
}

QString tvEntry(const WorkValues &v, Style style)
{
    const QString network = v.studio; // a series' network is stored as its studio
    switch (style) {
    case Style::Mla:
        return quotedWithPeriod(v.title) + when(network, QStringLiteral(" "), QStringLiteral(","))
               + when(v.se, QStringLiteral(" "), QStringLiteral(",")) + u' ' + v.year + u'.'
               + when(v.url, QStringLiteral(" Obtained via "), QStringLiteral("."));
    case Style::Chicago:
        return quotedWithPeriod(v.title) + when(network, QStringLiteral(" "), QStringLiteral("."))
               + when(v.se, QStringLiteral(" "), QStringLiteral(".")) + u' ' + v.year + u'.'
               + when(v.url, QStringLiteral(" "), QStringLiteral("."));
    case Style::Apa:
        return u'(' + v.year + QStringLiteral("). ") + v.title + QStringLiteral(" [Television series")
               + when(v.se, QStringLiteral(", ")) + QStringLiteral("].")
               + when(network, QStringLiteral(" "), QStringLiteral(".")) + when(v.url, QStringLiteral(" Retrieved from "));
    case Style::Plain:
        return quoted(v.title) + when(v.se, QStringLiteral(" "))
               + (v.episodeTitle.isEmpty() ? QString() : u' ' + quoted(v.episodeTitle))
               + when(network, QStringLiteral(" \u2014 ")) + QStringLiteral(" (") + v.year + u')';
    }
    return {};
}

QString gameEntry(const WorkValues &v, Style style)
{
    const QString developer = when(v.developer, QString(), QStringLiteral(". "));
    switch (style) {
    case Style::Mla:
        return developer + v.title + u'.' + when(v.platform, QStringLiteral(" "), QStringLiteral(",")) + u' ' + v.year
               + u'.' + when(v.url, QStringLiteral(" Obtained via "), QStringLiteral("."));
    case Style::Chicago:
        return developer + v.title + u'.' + when(v.platform, QStringLiteral(" "), QStringLiteral(".")) + u' ' + v.year
               + u'.' + when(v.url, QStringLiteral(" Obtained via "), QStringLiteral("."));
    case Style::Apa:
        return developer + u'(' + v.year + QStringLiteral("). ") + v.title + QStringLiteral(" [Video game].")
               + when(v.platform, QStringLiteral(" "), QStringLiteral(".")) + when(v.url, QStringLiteral(" Retrieved from "));
    case Style::Plain:
        return quoted(v.title) + list({v.developer, v.platform, v.listYear});
    }
    return {};
}

// Stock entries never show the address.
QString stockEntry(const WorkValues &v, Style style)
{
    switch (style) {
    case Style::Mla:
        return when(v.creator, QString(), QStringLiteral(". ")) + quotedWithPeriod(v.title) + u' ' + v.source
               + when(v.assetId, QStringLiteral(", ID ")) + QStringLiteral(", ") + v.year + u'.';
    case Style::Chicago:
        return when(v.creator, QString(), QStringLiteral(". ")) + quotedWithPeriod(v.title) + u' ' + v.source + u'.'
               + when(v.assetId, QStringLiteral(" ID "), QStringLiteral(".")) + u' ' + v.year + u'.';
    case Style::Apa:
        return when(v.creator, QString(), QStringLiteral(". ")) + u'(' + v.year + QStringLiteral("). ") + v.title
               + QStringLiteral(" [") + v.provider + QStringLiteral("].")
               + when(v.assetId, QStringLiteral(" ID "), QStringLiteral("."))
               + when(v.agency, QStringLiteral(" "), QStringLiteral("."));
    case Style::Plain:
        return when(v.creator, QString(), emDash) + quoted(v.title) + QStringLiteral(" (") + v.source
               + when(v.assetId, QStringLiteral(", ID ")) + when(v.listYear, QStringLiteral(", ")) + u')';
    }
    return {};
}

// Music entries never show the address.
QString musicEntry(const WorkValues &v, Style style, const CitationRules &rules)
{
    const QString creator = when(v.creator, QString(), QStringLiteral(". "));
    switch (style) {
    case Style::Mla:
        return creator + quotedWithPeriod(v.title) + when(v.agency, QStringLiteral(" "), QStringLiteral(",")) + u' '
               + v.year + u'.' + when(v.license, QStringLiteral(" License: "), QStringLiteral("."));
    case Style::Chicago:
        return creator + quotedWithPeriod(v.title) + when(v.agency, QStringLiteral(" "), QStringLiteral(".")) + u' '
               + v.year + u'.'
               + (rules.chicagoMusicLicense ? when(v.license, QStringLiteral(" "), QStringLiteral(".")) : QString());
    case Style::Apa:
        return creator + u'(' + v.year + QStringLiteral("). ") + v.title + QStringLiteral(" [Audio recording].")
               + when(v.agency, QStringLiteral(" "), QStringLiteral("."));
    case Style::Plain:
        return when(v.creator, QString(), emDash) + quoted(v.title) + list({v.agency, v.listYear, v.license});
    }
    return {};
}

QString otherEntry(const WorkValues &v, Style style)
{
    if (!v.creator.isEmpty()) {
        switch (style) {
        case Style::Mla:
        case Style::Chicago:
            return v.creator + QStringLiteral(". ") + quotedWithPeriod(v.title) + u' ' + v.year + u'.'
                   + when(v.url, QStringLiteral(" "), QStringLiteral("."));
        case Style::Apa:
            return v.creator + QStringLiteral(". (") + v.year + QStringLiteral("). ") + v.title
                   + QStringLiteral(" [Video].") + when(v.url, QStringLiteral(" "));
        case Style::Plain:
            return v.creator + emDash + quoted(v.title) + when(v.url, QStringLiteral("\n"));
        }
        return {};
    }
    switch (style) {
    case Style::Mla:
    case Style::Chicago:
        return v.title + QStringLiteral(". ") + v.year + u'.' + when(v.url, QStringLiteral(" "), QStringLiteral("."));
    case Style::Apa:
        return u'(' + v.year + QStringLiteral("). ") + v.title + u'.' + when(v.url, QStringLiteral(" Retrieved from "));
    case Style::Plain:
        return v.title + QStringLiteral(" (") + v.year + u')';
    }
    return {};
}

} // namespace

const CitationRules &sourceReportRules()
{
    static const CitationRules rules;
    return rules;
}

const CitationRules &creditsExportRules()
{
    static const CitationRules rules{
        .stockAgencyAddresses = false,
        .imageFallback = false,
        .stockAssetId = false,
        .chicagoMusicLicense = false,
        .noteMusicProvider = false,
        .noteManualBy = false,
        .creatorOfOnlyAtSigns = false,
        .creatorTrailingPeriods = false,
        .mediumByPlatform = false,
        .chicagoMediumIsMedium = false,
    };
    return rules;
}

std::optional<DateParts> parseDateComponents(const QString &date)
{
    const QStringList pieces = date.left(10).split(u'-', Qt::SkipEmptyParts);
    if (pieces.size() < 3)
        return std::nullopt;
    const int month = int(std::clamp<qint64>(decimalOr(pieces.at(1), 1), 1, 12));
    return DateParts{pieces.at(0), MonthNames::citationAbbreviation(month), MonthNames::longName(month),
                     QString::number(decimalOr(pieces.at(2), 1))};
}

QString cleanURLForCitation(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || url.size() <= 120 || parsed.scheme().isEmpty() || parsed.host().isEmpty())
        return url;
    QString shortened = parsed.scheme() + QStringLiteral("://") + parsed.host() + parsed.path(QUrl::FullyDecoded);
    if (!parsed.hasQuery())
        return shortened;
    QStringList kept;
    const auto items = QUrlQuery(parsed).queryItems(QUrl::FullyDecoded);
    for (const auto &[name, itemValue] : items) {
        if (name == QLatin1String("v") || name == QLatin1String("id") || name == QLatin1String("p"))
            kept.append(name + u'=' + itemValue);
    }
    return kept.isEmpty() ? shortened : shortened + u'?' + kept.join(u'&');
}

const QSet<QString> &citationAudioPlatforms()
{
    static const QSet<QString> names{QStringLiteral("soundcloud"), QStringLiteral("bandcamp"),
                                     QStringLiteral("spotify")};
    return names;
}

QString citationPlatformName(const QString &url, const QString &filename, const CitationRules &rules)
{
    const QString lower = url.toLower();
    for (const AddressTest &test : addressTests) {
        if (test.stockAgency && !rules.stockAgencyAddresses)
            break;
        for (const char *domain : test.domains) {
            // A whole domain, so "netflix.com" is not read as "x.com".
            if (domain && PlatformDetector::detail::containsDomain(lower, QLatin1String(domain)))
                return QLatin1String(test.platform);
        }
    }
    const QUrl parsed(url);
    QString host = parsed.host().toLower();
    if (parsed.isValid() && !host.isEmpty()) {
        if (host.startsWith(QLatin1String("www.")))
            host.remove(0, 4);
        if (auto brand = PlatformDetector::brandOfHost(host))
            return *brand;
    }
    if (rules.imageFallback && imageExtensions().contains(QFileInfo(filename).suffix().toLower()))
        return QStringLiteral("Online image");
    return QStringLiteral("Online video");
}

QString citationCreator(const QString &name, const CitationRules &rules)
{
    qsizetype at = 0;
    while (at < name.size() && name.at(at) == u'@')
        ++at;
    QString creator = name.mid(at);
    if (creator.isEmpty() && rules.creatorOfOnlyAtSigns)
        return name;
    if (!rules.creatorTrailingPeriods) {
        while (creator.endsWith(u'.'))
            creator.chop(1);
    }
    return creator;
}

QString citationMedium(const QString &platform, bool hasOriginalSource, const CitationRules &rules)
{
    if (!rules.mediumByPlatform && !hasOriginalSource)
        return QStringLiteral("Video");
    if (platform == QLatin1String("Online image"))
        return QStringLiteral("Image");
    if (citationAudioPlatforms().contains(platform.toLower()))
        return QStringLiteral("Audio");
    return QStringLiteral("Video");
}

QString formatOnlineCitation(const OnlineCitation &c, CitationStyle style, const CitationRules &rules)
{
    const auto &d = c.date;
    switch (style) {
    case Style::Mla:
        return c.creator + QStringLiteral(". ") + quotedWithPeriod(c.title) + u' ' + c.platform
               + (d ? QStringLiteral(", ") + d->day + u' ' + d->monthShort + u' ' + d->year : QString())
               + QStringLiteral(", ") + c.url + u'.';
    case Style::Chicago:
        return c.creator + QStringLiteral(". ") + quotedWithPeriod(c.title) + u' ' + c.platform + u' '
               + (rules.chicagoMediumIsMedium ? c.medium.toLower() : QStringLiteral("video"))
               + (d ? QStringLiteral(". ") + d->monthLong + u' ' + d->day + QStringLiteral(", ") + d->year : QString())
               + QStringLiteral(". ") + c.url + u'.';
    case Style::Apa:
        return c.creator + QStringLiteral(". ")
               + (d ? u'(' + d->year + QStringLiteral(", ") + d->monthLong + u' ' + d->day + QStringLiteral("). ")
                    : QStringLiteral("(n.d.). "))
               + c.title + QStringLiteral(" [") + c.medium + QStringLiteral("]. ") + c.platform + QStringLiteral(". ")
               + c.url;
    case Style::Plain:
        return c.creator + emDash + quoted(c.title) + when(c.platform, QStringLiteral(" on "))
               + (d ? QStringLiteral(" (") + d->monthShort + u' ' + d->year + u')' : QString())
               + when(c.url, QStringLiteral("\n"));
    }
    return {};
}

QString formatOriginalSourceEntry(const OriginalSource &os, const QString &obtainedURL, CitationStyle style,
                                  const CitationRules &rules)
{
    const WorkValues v = workValues(os, obtainedURL, rules);
    switch (os.sourceType) {
    case SourceCategory::FilmTV:
        return filmEntry(v, style);
    case SourceCategory::TV:
        return tvEntry(v, style);
    case SourceCategory::Game:
        return gameEntry(v, style);
    case SourceCategory::Stock:
        return stockEntry(v, style);
    case SourceCategory::Music:
        return musicEntry(v, style, rules);
    case SourceCategory::Manual:
        return otherEntry(v, style);
    case SourceCategory::OriginalFootage:
        return QStringLiteral("Original footage: ") + os.title + when(value(os.year), QStringLiteral(" ("), QStringLiteral(")"));
    }
    return {};
}

QString formatFootageNote(const OriginalSource &os, const CitationRules &rules)
{
    const auto part = [](const std::optional<QString> &text, const QString &before = QStringLiteral(", ")) {
        return when(value(text), before);
    };
    QString parts;
    switch (os.sourceType) {
    case SourceCategory::FilmTV:
        parts = part(os.director, QStringLiteral(", dir. ")) + part(os.studio);
        break;
    case SourceCategory::TV:
        if (!value(os.season).isEmpty())
            parts = QStringLiteral(", S") + *os.season + part(os.episode, QStringLiteral("E"))
                    + (value(os.episodeTitle).isEmpty() ? QString() : u' ' + quoted(*os.episodeTitle));
        parts += part(os.studio);
        break;
    case SourceCategory::Game:
        parts = part(os.developer) + part(os.platform);
        break;
    case SourceCategory::Stock:
        parts = part(os.provider) + part(os.creator) + part(os.agency);
        break;
    case SourceCategory::Music:
        parts = part(os.creator) + (rules.noteMusicProvider ? part(os.provider) : QString()) + part(os.agency);
        break;
    case SourceCategory::Manual:
        parts = part(os.creator, rules.noteManualBy ? QStringLiteral(", by ") : QStringLiteral(", "));
        break;
    case SourceCategory::OriginalFootage:
        parts = part(os.creator, QStringLiteral(", shot by ")) + part(os.studio);
        break;
    }
    return QStringLiteral("Contains footage from ") + os.title + QStringLiteral(" (") + value(os.year) + parts
           + QStringLiteral(").");
}

} // namespace ProjectAnalysis
