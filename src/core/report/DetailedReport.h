#pragma once

#include "core/report/ReportState.h"

#include <QString>

// The full plain-text source report: header and counts, one numbered block per source with its
// credit, file, address, status and every use on the timeline, then audio, stock and unidentified
// files, the status key and the footer. Pure; any thread.
namespace ProjectAnalysis {

QString detailedReport(const ReportState &state, const ReportEnv &env);

} // namespace ProjectAnalysis
