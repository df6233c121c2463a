/*
 * Checks how reportText() turns a state into the finished text: it picks the builder by
 * state.format, leaves formats other than citations alone when the citation style changes, and
 * wraps outside text in direction isolates. Each test takes its own copy of the fixture state,
 * changes a field or two and compares the output.
 */
#include "ReportFixture.h"

#include "core/report/CompactReport.h"
#include "core/report/CSVReport.h"
#include "core/report/DetailedReport.h"
#include "core/report/ReportText.h"

#include <gtest/gtest.h>

using namespace ProjectAnalysis;

TEST(ReportTextTest, FormatChoosesTheBuilder)
{
    ReportState state = ReportFixture::state();
    const ReportEnv env = ReportFixture::env();
    // The expected texts are built before the loop sets state.format, so the builders must not
    // depend on that field. The timeline map has no text form; an empty string is expected for it.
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

// A title with a right-to-left override would turn around the rest of its line (the creator, the
// timecodes) wherever the report is read; each outside text keeps its direction to itself.
TEST(ReportTextTest, OutsideTextKeepsItsDirectionToItself)
{
    ReportState state = ReportFixture::state();
    const QString overriding = QStringLiteral("harbour \u202Enoitide");
    // Hebrew letters run right to left by themselves, so the name needs isolating even without an
    // override character.
    const QString hebrew = QStringLiteral("\u05E0\u05de\u05dc");
    state.result.sources.first().fullTitle = overriding;
    state.result.sources.first().displayName = hebrew;
    // U+2068 opens an isolate that takes its direction from its own content, and U+2069 closes it.
    const QString isolatedTitle = QChar(0x2068) + overriding + QChar(0x2069);
    const QString isolatedName = QChar(0x2068) + hebrew + QChar(0x2069);
    const ReportEnv env = ReportFixture::env();
    for (const ReportFormat format :
         {ReportFormat::Detailed, ReportFormat::Compact, ReportFormat::Citations, ReportFormat::Html}) {
        state.format = format;
        const QString text = reportText(state, env);
        SCOPED_TRACE(toString(format).toStdString());
        EXPECT_TRUE(text.contains(isolatedTitle)) << qPrintable(text);
        EXPECT_TRUE(text.contains(isolatedName)) << qPrintable(text);
        // An isolate left open would reach on to the end of its paragraph, so openings and
        // closings have to balance over the whole report.
        EXPECT_EQ(text.count(QChar(0x2068)), text.count(QChar(0x2069)));
    }
    // The CSV report is data for other programs: its fields stay as logged.
    state.format = ReportFormat::Csv;
    const QString csv = reportText(state, env);
    EXPECT_TRUE(csv.contains(overriding));
    EXPECT_FALSE(csv.contains(QChar(0x2068)));
}
