#pragma once

#include "core/timeline/AnalysisResult.h"

#include <QString>

// Text from outside may hold right-to-left letters or direction controls: a title with a
// right-to-left override would turn around everything after it on its line (the creator, the
// timecodes, the address). Each such text is put in a direction isolate (U+2068 ... U+2069), which
// keeps its own order to itself in text views, editors and browsers alike. Pure; any thread.
namespace ProjectAnalysis {

// `text` inside an isolate when it holds right-to-left letters or direction controls; as it
// stands otherwise, so left-to-right reports keep every byte.
QString isolatedDirection(const QString &text);

// `result` with every name, title, label and file name so isolated; addresses stay as they are,
// since they become links.
AnalysisResult withIsolatedDirections(AnalysisResult result);

} // namespace ProjectAnalysis
