#pragma once

class QString;
class QWidget;

// "Export Clean Copy…" of the history rows and proxy badges: asks where the copy goes, then makes
// it in the background and shows it in the file manager once it is complete. A cancelled dialog
// or a failed copy ends without a trace. GUI thread.
namespace HistoryCleanExport {

void cleanExportFile(const QString &sourceFile, QWidget *window);

} // namespace HistoryCleanExport
