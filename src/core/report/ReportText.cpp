#include "ReportText.h"

#include "CitationsReport.h"
#include "CompactReport.h"
#include "CsvReport.h"
#include "DetailedReport.h"
#include "HtmlReport.h"

namespace SourceReport {

QString reportText(const ReportState &state, const ReportEnv &env)
{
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

} // namespace SourceReport
