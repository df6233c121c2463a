/*
 * Ranges are merged by sorting a copy and sweeping it once, and sources are ordered by the
 * smallest start found among their ranges. Neither needs its input ranges sorted.
 */
#include "core/timeline/FrameRanges.h"

#include <algorithm>
#include <limits>

namespace TimelineAnalysis {

namespace {

qint64 earliestStart(const MatchedSource &source)
{
    // The largest value is smaller than no start, so sources without appearances sort last and tie
    // with each other.
    if (source.timelineAppearances.isEmpty())
        return std::numeric_limits<qint64>::max();
    qint64 earliest = source.timelineAppearances.first().first;
    for (const FrameRange &range : source.timelineAppearances)
        earliest = std::min(earliest, range.first);
    return earliest;
}

} // namespace

QList<FrameRange> deduplicateRanges(const QList<FrameRange> &ranges)
{
    if (ranges.size() < 2)
        return ranges;
    QList<FrameRange> sorted = ranges;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FrameRange &a, const FrameRange &b) { return a.first < b.first; });
    QList<FrameRange> merged{sorted.first()};
    // Sorting by start means a range can only join the last merged one. With a gap of 2, 0-10 and
    // 12-20 become 0-20, while a range starting at 13 stays separate.
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const FrameRange &range = sorted.at(i);
        FrameRange &last = merged.last();
        // The distance is taken unsigned: it is positive there, and cannot overflow at the ends of
        // the frame numbers.
        if (range.first <= last.second || quint64(range.first) - quint64(last.second) <= quint64(mergeGap))
            last.second = std::max(last.second, range.second);
        else
            merged.append(range);
    }
    return merged;
}

bool appearsBefore(const MatchedSource &a, const MatchedSource &b)
{
    if (a.timelineAppearances.isEmpty())
        return false;
    return earliestStart(a) < earliestStart(b);
}

void sortByAppearance(QList<MatchedSource> &sources)
{
    std::stable_sort(sources.begin(), sources.end(), appearsBefore);
}

} // namespace TimelineAnalysis
