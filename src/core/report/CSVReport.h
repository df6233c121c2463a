#pragma once

#include "core/report/ReportState.h"

#include <QString>

// The spreadsheet form of an analysis: a header of 13 columns, then one row per main, audio and
// stock source in that order. Every value that needs it is quoted, so each row keeps 13 fields;
// outside texts that a spreadsheet would run as a formula are guarded. Pure; any thread.
namespace ProjectAnalysis {

QString csvReport(const ReportState &state);

// A field as the report writes it: quoted (inner quotes doubled) when it holds a comma, a quote, a
// line feed or a carriage return; unchanged otherwise.
QString csvField(const QString &value);

} // namespace ProjectAnalysis
