#include "core/stats/DownloadsOverTime.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace {

// The digits of text[from, from + count), or -1 when any of them is not a digit.
int digitsAt(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

namespace LibraryStats {

std::optional<QDate> storedDay(const QString &date)
{
    // Read by hand: a hundred thousand parses through the date formatter cost a visible pause.
    if (date.size() != 16 || date.at(4) != u'-' || date.at(7) != u'-' || date.at(10) != u' '
        || date.at(13) != u':')
        return std::nullopt;
    const int year = digitsAt(date, 0, 4);
    const int month = digitsAt(date, 5, 2);
    const int day = digitsAt(date, 8, 2);
    const int hour = digitsAt(date, 11, 2);
    const int minute = digitsAt(date, 14, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    const QDate result(year, month, day);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

QDate weekStart(const QDate &day, Qt::DayOfWeek firstDay)
{
    return day.addDays(-((day.dayOfWeek() - int(firstDay) + 7) % 7));
}

QList<NamedCount> weeklyDownloads(const EntryStore &entries, const QLocale &locale)
{
    // Grouped by the week's first day, then by label: labels are formatted once per week, not
    // once per entry.
    struct Week
    {
        qint64 count = 0;
        qsizetype firstSeen = 0;
    };
    QHash<qint64, Week> weeks;
    // Asked once: for the system locale each answer is a call into the platform's settings.
    const Qt::DayOfWeek firstDay = locale.firstDayOfWeek();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const std::optional<QDate> day = storedDay(entries.text(i, EntryStore::Field::Date));
        if (!day)
            continue;
        const qint64 start = weekStart(*day, firstDay).toJulianDay();
        auto it = weeks.find(start);
        if (it == weeks.end())
            it = weeks.insert(start, Week{0, i});
        ++it->count;
    }

    struct Labelled
    {
        qint64 count = 0;
        qsizetype firstSeen = 0;
        qint64 start = 0; // the week met first under this label
    };
    const QString pattern = QStringLiteral("MMM d");
    QHash<QString, Labelled> labelled;
    for (auto it = weeks.cbegin(); it != weeks.cend(); ++it) {
        const QString label = locale.toString(QDate::fromJulianDay(it.key()), pattern);
        auto found = labelled.find(label);
        if (found == labelled.end())
            found = labelled.insert(label, Labelled{0, it->firstSeen, it.key()});
        else if (it->firstSeen < found->firstSeen) {
            found->firstSeen = it->firstSeen;
            found->start = it.key();
        }
        found->count += it->count;
    }

    QList<std::pair<qint64, NamedCount>> ordered;
    ordered.reserve(labelled.size());
    for (auto it = labelled.cbegin(); it != labelled.cend(); ++it)
        ordered.append({it->start, NamedCount{it.key(), it->count}});
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<NamedCount> result;
    result.reserve(ordered.size());
    for (const auto &pair : ordered)
        result.append(pair.second);
    return result;
}

QList<NamedCount> monthlyDownloads(const EntryStore &entries)
{
    // Keyed by year and month, whose order is the order of the "yyyy-MM" labels.
    QMap<int, qint64> months;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (const std::optional<QDate> day = storedDay(entries.text(i, EntryStore::Field::Date)))
            ++months[day->year() * 12 + day->month() - 1];
    }
    QList<NamedCount> result;
    result.reserve(months.size());
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        const int year = it.key() / 12;
        const int month = it.key() % 12 + 1;
        const QString label = QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
        result.append({label, it.value()});
    }
    return result;
}

} // namespace LibraryStats
