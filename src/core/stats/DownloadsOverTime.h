#pragma once

#include "core/records/EntryStore.h"
#include "core/stats/LibraryFigures.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// How many entries fall in each week and each month of the download log, for the statistics
// window's bar chart. Dates are grouped as the log writes them (UTC wall-clock text), never
// converted to the user's time zone, so an entry logged at 23:30 on the last day of a month stays
// in that month wherever the user is. Pure functions; any thread.
namespace LibraryStats {

// The calendar day of a stored "yyyy-MM-dd HH:mm" date; nothing for any other text.
std::optional<QDate> storedDay(const QString &date);

// The first day of the week that holds `day`, for weeks that start on `firstDay`.
QDate weekStart(const QDate &day, Qt::DayOfWeek firstDay);

// One pair per week holding entries, labelled by the week's first day ("MMM d" in the locale),
// oldest week first. The label has no year: weeks that begin on the same day of different years
// share it, counted together at the week met first in `entries` (newest first, so the newer).
QList<NamedCount> weeklyDownloads(const EntryStore &entries, const QLocale &locale = QLocale());
// One pair per month holding entries, labelled "yyyy-MM", oldest first.
QList<NamedCount> monthlyDownloads(const EntryStore &entries);

} // namespace LibraryStats
