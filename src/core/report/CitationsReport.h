#pragma once

#include "core/report/ReportState.h"

#include <QString>

// The bibliography of an analysed timeline in the state's citation style: every main, audio and
// stock source once (two clips of one download, or two clips of one original work without an
// address, are one entry; the user's own footage is left out of the main sources), then a note
// and the footer. Pure; any thread.
namespace ProjectAnalysis {

QString citationsReport(const ReportState &state, const ReportEnv &env);

} // namespace ProjectAnalysis
