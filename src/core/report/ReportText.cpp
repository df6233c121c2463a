#include "core/report/ReportText.h"

#include "core/report/CitationsReport.h"
#include "core/report/CompactReport.h"
#include "core/report/CSVReport.h"
#include "core/report/DetailedReport.h"
#include "core/report/DirectionIsolation.h"
#include "core/report/HTMLReport.h"

namespace ProjectAnalysis {

QString reportText(const ReportState &given, const ReportEnv &env)
{
    // Texts read by people keep each outside text's direction to itself; the CSV report is data
    // for other programs and keeps its fields as they were logged.
    ReportState state = given;
    if (state.format != ReportFormat::Csv)
        state.result = withIsolatedDirections(std::move(state.result));
    switch (state.format) {
    case ReportFormat::Detailed:
        return detailedReport(state, env);
    case ReportFormat::Compact:
        return compactReport(state, env);
    case ReportFormat::Csv:
        return csvReport(state);
    case ReportFormat::Html:
        return htmlReport(state, env);
    case ReportFormat::Citations:
        return citationsReport(state, env);
    case ReportFormat::TimelineMap:
        return {};
    }
    return {};
}

} // namespace ProjectAnalysis
