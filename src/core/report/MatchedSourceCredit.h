#pragma once

#include "core/attribution/AttributionFormatter.h"
#include "core/timeline/MatchedSource.h"

#include <QString>

// The credit of a source found in an analysed timeline. It sits above the timeline records,
// while the rest of the formatter sits below them so the history list can use it too.
namespace AttributionFormatter {

// The one-line credit of a source found in an analysed timeline: its original source's credit
// when it has one that is not empty, else the social template filled with the platform of its
// address and its display name (only the platform when the name is empty). Never empty. Reads
// the templates; any thread.
QString format(const Defaults &settings, const MatchedSource &source);

} // namespace AttributionFormatter
