#pragma once

#include <QString>

// The English month names that every citation and credit writes, whatever the user's locale: the
// history row's citation copy, the source report's bibliography and the credits export. One
// table, so a month is never spelt two ways. Constant data; any thread.
namespace MonthNames {

// For a month number from 1 to 12; empty for any other number.
// "January" ... "December".
QString longName(int month);
// "Jan" ... "Dec": the first three letters, no period.
QString abbreviation(int month);
// The bibliographic short form: "Jan." ... "Dec." with a period, except "May", which is whole.
QString citationAbbreviation(int month);

} // namespace MonthNames
