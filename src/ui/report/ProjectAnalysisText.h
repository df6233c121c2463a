#pragma once

#include "timeline/AnalysisResult.h"

#include <QString>

// The source report's result as plain text, one fact a line, for the report screen to show.
// Pure; no widgets.
namespace ProjectAnalysisText {

// Empty before the first analysis.
QString summary(const AnalysisResult &result);

} // namespace ProjectAnalysisText
