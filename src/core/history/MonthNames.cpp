/*
 * Derives both short forms from one table of full names, so a changed name carries over to them.
 * Months count from 1 and the table from 0, so each lookup checks the range before it subtracts.
 */
#include "core/history/MonthNames.h"

namespace MonthNames {

namespace {

const QString longNames[] = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                             QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                             QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                             QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};

bool inRange(int month)
{
    return month >= 1 && month <= 12;
}

} // namespace

QString longName(int month)
{
    return inRange(month) ? longNames[month - 1] : QString();
}

QString abbreviation(int month)
{
    return inRange(month) ? longNames[month - 1].left(3) : QString();
}

QString citationAbbreviation(int month)
{
    if (!inRange(month))
        return {};
    const QString name = longNames[month - 1];
    // Nothing was cut from a three-letter name, so it takes no period: 5 gives "May", 9 gives
    // "Sep.".
    return name.size() == 3 ? name : name.left(3) + QLatin1Char('.');
}

} // namespace MonthNames
