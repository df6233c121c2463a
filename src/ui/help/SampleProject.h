#pragma once

#include <QString>

#include <functional>

// The sample project: the built-in demo timeline opened in the source report, so that a new user
// sees a report without an edit of their own. The help page's "load demo project" and the debug
// panel's full demo both run loadDemoProject(). GUI thread.
namespace SampleProject {

// Opens the history & reports window afresh on its source report, reading the timeline; the
// history window lies in a layer above its callers, so the application hands this in.
using ProjectAnalysisOpener = std::function<void(const QString &timelinePath, bool fromDemo)>;

// Posts downloadComplete (open history lists reload), writes the demo timeline into the private
// temporary folder and, when it was written, opens it in demo mode. A failed write opens nothing
// and says nothing. Returns whether the report was opened.
bool loadDemoProject(const ProjectAnalysisOpener &openSourceReport);

} // namespace SampleProject
