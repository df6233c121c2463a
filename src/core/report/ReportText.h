#pragma once

#include "core/report/ReportState.h"

#include <QString>

// The text of the report the user chose: what the results view shows, copy takes and save writes.
// Built afresh on every call; the map is drawn, not written, so its text is empty. Pure; any thread.
namespace ProjectAnalysis {

QString reportText(const ReportState &state, const ReportEnv &env);

} // namespace ProjectAnalysis
