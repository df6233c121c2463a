#include "ui/help/SampleProject.h"

#include "core/base/AppBus.h"
#include "core/support/DemoProject.h"

namespace SampleProject {

bool loadDemoProject(const ProjectAnalysisOpener &openSourceReport)
{
    AppBus::shared().postDownloadComplete();
    const std::optional<QUrl> timeline = DemoProject::writeFCPXML();
    if (!timeline)
        return false;
    if (openSourceReport)
        openSourceReport(timeline->toLocalFile(), true);
    return true;
}

} // namespace SampleProject
