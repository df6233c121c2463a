/*
 * Builds citation texts by joining an entry's fields as they are stored. citation() splits the
 * download date once into text parts, and each one-line style arranges those parts in its own
 * order; the full record goes its own way and prints the upload date instead. Months pass through
 * monthShort() and then monthLong(), and text that neither recognizes comes through unchanged.
 * onScreenCredit() shares none of this: it fills a template with tokens.
 */
#include "core/history/HistoryCitation.h"

#include "core/history/MonthNames.h"

#include "core/attribution/AttributionFormatter.h"
#include "core/base/PlatformDetector.h"

#include <QRegularExpression>
#include <QStringList>

namespace HistoryCitation {

namespace {

const QChar quote(u'"');
const QString emDash = QStringLiteral("\u2014");

// The first ten characters cut at "-", empty pieces dropped.
QStringList dateParts(const QString &date)
{
    // Ten characters hold a date without its time: "2024-03-05 14:30" gives 2024, 03 and 05.
    return date.left(10).split(QLatin1Char('-'), Qt::SkipEmptyParts);
}

// One leading zero goes: "05" reads 5, "10" stays and "00" reads 0.
QString dayWithoutZero(const QString &day)
{
    static const QRegularExpression leadingZero(QStringLiteral("^0"));
    return QString(day).remove(leadingZero);
}

// The pieces of one date as text; a piece that the date lacks stays empty.
struct CitedDate
{
    QString year;
    QString shortMonth;
    QString longMonth;
    QString day;
};

// Fills as many pieces as the date has: "2024-03" gives the year 2024, Mar and March, and no day.
CitedDate citedDate(const QString &date)
{
    const QStringList parts = dateParts(date);
    CitedDate cited;
    // value() gives an empty year for an empty date, where at() needs the piece to exist.
    cited.year = parts.value(0);
    if (parts.size() > 1) {
        cited.shortMonth = monthShort(parts.at(1));
        // Made from the abbreviation, the only form monthLong() looks up; "03" itself would come
        // back as "03".
        cited.longMonth = monthLong(cited.shortMonth);
    }
    if (parts.size() > 2)
        cited.day = dayWithoutZero(parts.at(2));
    return cited;
}

// The title, creator and URL lines are always present; the others appear only when their field has
// something to show.
QString fullRecord(const HistoryEntry &entry)
{
    QStringList lines;
    lines.append(quote + entry.title + quote);
    // The username "ann" with the display name "Ann Lee" gives "@ann (Ann Lee)", equal names are
    // printed once, and without a username the display name stands bare.
    QString creator = QStringLiteral("Creator: ");
    if (!entry.username.isEmpty())
        creator += QLatin1Char('@') + entry.username;
    if (!entry.displayName.isEmpty() && entry.displayName != entry.username)
        creator += entry.username.isEmpty() ? entry.displayName
                                            : QStringLiteral(" (") + entry.displayName + QLatin1Char(')');
    if (!entry.platform.isEmpty())
        creator += QStringLiteral(" on ") + entry.platform;
    lines.append(creator);
    lines.append(QStringLiteral("URL: ") + entry.url);
    // "NA" counts as no upload date, like the empty text.
    if (!entry.uploadDate.isEmpty() && entry.uploadDate != QLatin1String("NA")) {
        const QStringList parts = dateParts(entry.uploadDate);
        // "2024-03-05" becomes "March 5, 2024"; a date that does not split into three pieces, such
        // as "20240305", is printed as stored.
        lines.append(QStringLiteral("Published: ")
                     + (parts.size() == 3 ? monthLong(monthShort(parts.at(1))) + QLatin1Char(' ')
                                                + dayWithoutZero(parts.at(2)) + QStringLiteral(", ") + parts.at(0)
                                          : entry.uploadDate));
    }
    if (!entry.filename.isEmpty())
        lines.append(QStringLiteral("File: ") + entry.filename);
    if (!entry.projectTag.isEmpty())
        lines.append(QStringLiteral("Project: ") + entry.projectTag);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString monthShort(const QString &month)
{
    if (month.isEmpty())
        return month;
    // An optional sign, then digits only.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    // Checked before converting because toLongLong() ignores surrounding spaces: " 3" has to come
    // back unchanged.
    if (!number.match(month).hasMatch())
        return month;
    bool ok = false;
    const qlonglong value = month.toLongLong(&ok);
    // A run of digits too long for 64 bits passes the pattern but fails the conversion, so ok is
    // tested as well as the range.
    if (!ok || value < 1 || value > 12)
        return month;
    return MonthNames::abbreviation(int(value));
}

QString monthLong(const QString &shortMonth)
{
    // Searches the same abbreviations that monthShort() returns, so each of its results finds its
    // long name.
    for (int month = 1; month <= 12; ++month) {
        if (MonthNames::abbreviation(month) == shortMonth)
            return MonthNames::longName(month);
    }
    return shortMonth;
}

QString citation(const HistoryEntry &entry, const QString &style)
{
    // The display name is not tried here, unlike in the full record and the social credit.
    const QString handle = entry.username.isEmpty() ? QStringLiteral("Unknown") : entry.username;
    const CitedDate date = citedDate(entry.date);
    // The day comes first and the month is short: "5 Mar 2024".
    if (style == QLatin1String("MLA"))
        return handle + QStringLiteral(". ") + quote + entry.title + QLatin1Char('.') + quote + QLatin1Char(' ')
               + entry.platform + QStringLiteral(", ") + date.day + QLatin1Char(' ') + date.shortMonth
               + QLatin1Char(' ') + date.year + QStringLiteral(", ") + entry.url + QLatin1Char('.');
    // The same parts in another order: "Mar 5, 2024".
    if (style == QLatin1String("Chicago"))
        return handle + QStringLiteral(". ") + quote + entry.title + QLatin1Char('.') + quote + QLatin1Char(' ')
               + entry.platform + QStringLiteral(" video. ") + date.shortMonth + QLatin1Char(' ') + date.day
               + QStringLiteral(", ") + date.year + QStringLiteral(". ") + entry.url + QLatin1Char('.');
    // The only style here with the long month, as in "(2024, March 5)"; the title has no quotes
    // and no period follows the URL.
    if (style == QLatin1String("APA"))
        return handle + QStringLiteral(". (") + date.year + QStringLiteral(", ") + date.longMonth + QLatin1Char(' ')
               + date.day + QStringLiteral("). ") + entry.title + QStringLiteral(" [Video]. ") + entry.platform
               + QStringLiteral(". ") + entry.url;
    if (style == QLatin1String("Full"))
        return fullRecord(entry);
    // Reached by any style name not matched above. An empty platform drops its "on", and a date
    // without a month drops the whole parenthesis, year included; the URL goes on a second line.
    QString plain = handle + QLatin1Char(' ') + emDash + QLatin1Char(' ') + quote + entry.title + quote;
    if (!entry.platform.isEmpty())
        plain += QStringLiteral(" on ") + entry.platform;
    if (!date.shortMonth.isEmpty())
        plain += QStringLiteral(" (") + date.shortMonth + QLatin1Char(' ') + date.year + QLatin1Char(')');
    return plain + QLatin1Char('\n') + entry.url;
}

QString onScreenCredit(const Defaults &settings, const HistoryEntry &entry, const std::optional<OriginalSource> &record)
{
    using namespace AttributionFormatter;
    // With a record, the entry is not read at all: both the template's type and the tokens come
    // from the record.
    if (record)
        return apply(formatString(settings, formatType(record->sourceType)), tokens(*record));
    // The brand recognized from the URL goes before the stored platform, and the display name
    // stands in for a missing username. The year is given as empty, not taken from the entry's
    // dates.
    const Tokens social{
        {QStringLiteral("platform"), PlatformDetector::brandNameFromURL(entry.url).value_or(entry.platform)},
        {QStringLiteral("handle"), entry.username.isEmpty() ? entry.displayName : entry.username},
        {QStringLiteral("display"), entry.displayName},
        {QStringLiteral("title"), entry.title},
        {QStringLiteral("year"), QString()},
    };
    return apply(formatString(settings, FormatType::social), social);
}

} // namespace HistoryCitation
