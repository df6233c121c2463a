#pragma once

#include "core/report/ReportState.h"

#include <QString>

// The HTML source report: one self-contained page with the header and counts, a row per main,
// audio and stock source (picture, title, credit, badge, hidden timecodes, link, uses, first use,
// copy button), the unidentified files, the badge legend, the footer and the page's two scripts.
// Everything taken from outside (names, titles, addresses, file and volume names) is escaped, and
// only http and https addresses become links. Pure apart from the environment's clock and demo
// pictures; any thread.
namespace ProjectAnalysis {

QString htmlReport(const ReportState &state, const ReportEnv &env);

} // namespace ProjectAnalysis
