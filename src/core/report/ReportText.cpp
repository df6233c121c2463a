#include "ReportText.h"

#include "CompactReport.h"
#include "CsvReport.h"
#include "DetailedReport.h"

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
    case ReportFormat::Citations:
        // Their builders are not part of this program yet.
        return {};
    case ReportFormat::TimelineMap:
        return {};
    }
    return {};
}

} // namespace SourceReport
