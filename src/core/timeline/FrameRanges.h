#pragma once

#include "core/timeline/MatchedSource.h"
#include "core/timeline/TimelineParseResult.h"

#include <QList>

// The appearances of a source on a timeline: merging a file's clip ranges and ordering sources by
// where they first appear. Pure functions; any thread.
namespace TimelineAnalysis {

// Ranges closer than this many frames count as one appearance.
inline constexpr qint64 mergeGap = 2;

// The ranges sorted by start (stably, starts only) with every range that starts at most mergeGap
// frames after the previous one's end joined to it, the end being the larger of the two. Fewer
// than two ranges come back as they are, even a range whose end lies before its start.
QList<FrameRange> deduplicateRanges(const QList<FrameRange> &ranges);

// Whether `a` appears before `b`: it has an appearance and its earliest start is smaller than
// b's. A source without appearances counts as infinitely late.
bool appearsBefore(const MatchedSource &a, const MatchedSource &b);
// Stable sort by appearsBefore, so equal starts and sources without appearances keep their order.
void sortByAppearance(QList<MatchedSource> &sources);

} // namespace TimelineAnalysis
