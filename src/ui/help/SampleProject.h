#pragma once

class WindowNavigator;

// The sample project: the built-in demo timeline opened in the source report, so that a new user
// sees a report without an edit of their own. The help page's "load demo project" and the debug
// panel's full demo both run loadDemoProject(). GUI thread.
namespace SampleProject {

// Posts downloadComplete (open history lists reload), writes the demo timeline into the private
// temporary folder and, when it was written, opens the history & reports window afresh on its
// source report over it, in demo mode, through `navigator` (none: opens nothing). A failed write
// opens nothing and says nothing. Returns whether the timeline was written.
bool loadDemoProject(WindowNavigator *navigator);

} // namespace SampleProject
