/*
 * Writes the demo timeline as an FCPXML file and hands its local path to the navigator; the bus
 * post goes out first, even when the write then fails.
 */
#include "ui/help/SampleProject.h"

#include "core/base/AppBus.h"
#include "core/support/DemoProject.h"
#include "ui/shell/WindowNavigator.h"

namespace SampleProject {

bool loadDemoProject(WindowNavigator *navigator)
{
    AppBus::shared().postDownloadComplete();
    const std::optional<QUrl> timeline = DemoProject::writeFCPXML();
    if (!timeline)
        return false;
    if (navigator)
        navigator->showHistory(HistoryTab::SourceReport, timeline->toLocalFile(), true);
    return true;
}

} // namespace SampleProject
