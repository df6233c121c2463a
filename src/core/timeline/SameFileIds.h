#pragma once

#include "core/timeline/TimelineParseResult.h"

// One media file that a timeline declares under several ids (the same "src" or "pathurl" written
// into two asset or file elements) is one file: every reader hands its result through here.
// Pure; any thread.
namespace SameFileIds {

// Keeps the first file of each path (paths compared as file addresses: "file://localhost/" as
// "file:///", composed and decomposed accents alike) and moves the usages of the later ids to
// it. Files without a path stay as they are.
void merge(TimelineParseResult &parsed);

} // namespace SameFileIds
