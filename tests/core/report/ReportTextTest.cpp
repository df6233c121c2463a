#include "ReportFixture.h"

#include "report/CompactReport.h"
#include "report/CsvReport.h"
#include "report/DetailedReport.h"
#include "report/ReportText.h"

#include <gtest/gtest.h>

using namespace SourceReport;

TEST(ReportTextTest, FormatChoosesTheBuilder)
{
    ReportState state = ReportFixture::state();
    const ReportEnv env = ReportFixture::env();
    const QList<std::pair<ReportFormat, QString>> cases{
        {ReportFormat::Detailed, detailedReport(state, env)},
        {ReportFormat::Compact, compactReport(state, env)},
        {ReportFormat::Csv, csvReport(state)},
        {ReportFormat::TimelineMap, QString()},
    };
    for (const auto &[format, text] : cases) {
        state.format = format;
        EXPECT_EQ(reportText(state, env), text) << qPrintable(toString(format));
    }
}

TEST(ReportTextTest, CitationStyleDoesNotTouchOtherFormats)
{
    ReportState state = ReportFixture::state();
    state.format = ReportFormat::Compact;
    const QString before = reportText(state, ReportFixture::env());
    state.citationStyle = CitationStyle::Apa;
    EXPECT_EQ(reportText(state, ReportFixture::env()), before);
}
