#pragma once

#include "core/report/ReportState.h"

#include <QString>

// The short source list for video descriptions and posts: one entry per distinct source with its
// title or credit and its address, then audio and stock, and a one-line footer. Pure; any thread.
namespace ProjectAnalysis {

QString compactReport(const ReportState &state, const ReportEnv &env);

} // namespace ProjectAnalysis
