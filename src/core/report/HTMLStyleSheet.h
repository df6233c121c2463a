#pragma once

#include <QString>

// The style sheet of the HTML report page, kept as a resource text of the core so that a saved
// page and the shown one look the same. Any thread.
namespace SourceReport {

// Read once; the text of resources/report/html-report.css.
const QString &htmlReportStyleSheet();

} // namespace SourceReport
