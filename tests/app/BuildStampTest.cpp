/*
 * Checks how a UTC build stamp becomes a date and minute in the user's zone. The offset is passed
 * in, so the table gives the same result on a machine in any zone.
 */
#include "app/BuildStamp.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct StampCase
{
    const char *stamp;
    int utcOffsetSeconds;
    const char *shown;
};

void PrintTo(const StampCase &c, std::ostream *os)
{
    *os << c.stamp;
}

class BuildStamp : public ::testing::TestWithParam<StampCase>
{
};

TEST_P(BuildStamp, ShowsTheBuildMomentInTheUsersZoneToTheMinute)
{
    const StampCase &c = GetParam();
    EXPECT_EQ(formatBuildStamp(QString::fromLatin1(c.stamp), QTimeZone(c.utcOffsetSeconds)),
              QString::fromLatin1(c.shown));
}

// Seconds are cut, not rounded: 22:45:59 with 7200 s shows 00:45 the next day, and 00:30 with
// -3600 s falls back into the previous year.
INSTANTIATE_TEST_SUITE_P(Cases, BuildStamp,
                         ::testing::Values(StampCase{"2024-03-09T22:45:10Z", 0, "2024-03-09 22:45"},
                                           StampCase{"2024-03-09T22:45:59Z", 7200, "2024-03-10 00:45"},
                                           StampCase{"2024-01-01T00:30:00Z", -3600, "2023-12-31 23:30"},
                                           StampCase{"", 0, "unknown"},
                                           StampCase{"2024-13-01T00:00:00Z", 0, "unknown"},
                                           StampCase{"yesterday", 0, "unknown"}));

TEST(BuildStampOfThisBuild, IsADateAndTime)
{
    // Only the form can be checked here; "unknown" would not match it.
    const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
    EXPECT_TRUE(form.match(buildTimestamp()).hasMatch()) << buildTimestamp().toStdString();
}

} // namespace
