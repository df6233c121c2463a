/*
 * Turns the chosen history rows into one of three texts: a plain source list, an attribution
 * report or a run of citations. The entry point preview picks the formatter and answers an empty
 * list itself. Citations pass through one private helper, which decides between citing the online
 * address and the original work and leaves the wording to the shared citation pieces under the
 * credits export rules. Nothing is kept between calls, and rows come out in the order given,
 * duplicates included.
 */
#include "core/report/CreditsText.h"

#include "core/report/CitationParts.h"

#include <QLocale>
#include <QStringList>

namespace CreditsText {

using namespace ProjectAnalysis;

namespace {

// Maps case by case instead of casting, so the two enumerations need not share an order. A value
// outside the listed ones falls through to MLA.
CitationStyle citationStyle(CitStyle style)
{
    switch (style) {
    case CitStyle::Mla:
        return CitationStyle::Mla;
    case CitStyle::Chicago:
        return CitationStyle::Chicago;
    case CitStyle::Apa:
        return CitationStyle::Apa;
    }
    return CitationStyle::Mla;
}

QString citation(const HistoryEntry &entry, CitStyle style, const SourceLookup &lookup)
{
    const CitationRules &rules = creditsExportRules();
    // Calling an empty std::function throws, so a missing look-up counts as no record.
    const std::optional<OriginalSource> os = lookup ? lookup(entry.videoId, entry.filename) : std::nullopt;
    OnlineCitation online;
    online.url = cleanURLForCitation(entry.url);
    // Needs both a record and an empty address: the work is then cited alone, with no address to
    // write. A row without a record goes on to the online form even when its address is empty.
    if (os && online.url.isEmpty())
        return formatOriginalSource(*os, QString(), style);
    online.creator = citationCreator(entry.displayName.isEmpty() ? entry.username : entry.displayName, rules);
    online.title = entry.title;
    online.platform = platformName(entry.url);
    online.medium = citationMedium(online.platform, os.has_value(), rules);
    online.date = parseDateComponents(entry.uploadDate);
    const QString text = formatOnlineCitation(online, citationStyle(style), rules);
    return os ? text + u' ' + formatFootageNote(*os, rules) : text;
}

} // namespace

QString toString(CreditFormat format)
{
    switch (format) {
    case CreditFormat::Youtube:
        return QStringLiteral("youtube / social");
    case CreditFormat::Formal:
        return QStringLiteral("formal / news");
    case CreditFormat::Academic:
        return QStringLiteral("academic");
    }
    return {};
}

QString toString(CitStyle style)
{
    return ProjectAnalysis::toString(citationStyle(style));
}

QString formatYouTube(const QList<HistoryEntry> &entries)
{
    QStringList lines{QStringLiteral("Sources:")};
    for (const HistoryEntry &entry : entries) {
        // Drops one sign only: "@@ann" becomes "@ann", "@ann" stays as it is, and "@@@ann" becomes
        // "@@ann".
        const QString handle = entry.username.startsWith(QLatin1String("@@")) ? entry.username.mid(1) : entry.username;
        lines.append(QStringLiteral("- \"") + entry.title + QStringLiteral("\" by ") + handle + QStringLiteral(" (")
                     + entry.url + u')');
    }
    return lines.join(u'\n');
}

QString formatFormal(const QList<HistoryEntry> &entries, const QDateTime &now)
{
    QStringList blocks;
    // The C locale keeps the digits the same whatever the user's settings. Case matters in the
    // pattern: MM is the month, mm the minutes.
    blocks.append(QStringLiteral("SOURCE ATTRIBUTION REPORT\nGenerated: ")
                  + QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd HH:mm"))
                  + QStringLiteral("\nTotal sources: ") + QString::number(entries.size()));
    for (const HistoryEntry &entry : entries) {
        QStringList lines{
            QStringLiteral("Title: ") + entry.title,
            QStringLiteral("Creator: ") + entry.displayName + QStringLiteral(" (") + entry.username + u')',
            QStringLiteral("Platform: ") + entry.platform,
            QStringLiteral("URL: ") + entry.url,
        };
        if (!entry.uploadDate.isEmpty())
            lines.append(QStringLiteral("Upload Date: ") + entry.uploadDate);
        lines.append(QStringLiteral("Downloaded: ") + entry.date);
        blocks.append(lines.join(u'\n'));
    }
    // The heading is the first block, so a separator follows it too: two rows give two separators.
    return blocks.join(QStringLiteral("\n\n---\n\n"));
}

QString formatCitations(const QList<HistoryEntry> &entries, CitStyle style, const SourceLookup &lookup)
{
    QStringList citations;
    for (const HistoryEntry &entry : entries)
        citations.append(citation(entry, style, lookup));
    return citations.join(QStringLiteral("\n\n"));
}

QString formatOriginalSource(const OriginalSource &os, const QString &obtainedURL, CitStyle style)
{
    return formatOriginalSourceEntry(os, obtainedURL, citationStyle(style), creditsExportRules());
}

QString platformName(const QString &url)
{
    return citationPlatformName(url, QString(), creditsExportRules());
}

QString preview(const QList<HistoryEntry> &entries, CreditFormat format, CitStyle style,
                const SourceLookup &lookup, const QDateTime &now)
{
    // Tested first because the formatters write their headings even for no rows: formatYouTube
    // would give a lone "Sources:" and formatFormal a total of 0.
    if (entries.isEmpty())
        return {};
    switch (format) {
    case CreditFormat::Youtube:
        return formatYouTube(entries);
    case CreditFormat::Formal:
        return formatFormal(entries, now);
    case CreditFormat::Academic:
        return formatCitations(entries, style, lookup);
    }
    return {};
}

} // namespace CreditsText

template <>
std::optional<CreditsText::CreditFormat> fromString<CreditsText::CreditFormat>(const QString &text)
{
    return caseWithText(CreditsText::allCreditFormats, text);
}

template <>
std::optional<CreditsText::CitStyle> fromString<CreditsText::CitStyle>(const QString &text)
{
    return caseWithText(CreditsText::allCitStyles, text);
}
