#pragma once

#include "core/timeline/LogIndex.h"
#include "core/timeline/MatchedSource.h"
#include "core/timeline/StockInfo.h"

#include <QString>

#include <optional>

// The source records that each identification rule builds, field by field, from what the rule
// found. Pure; any thread.
namespace TimelineAnalysis {

// What every rule's record shares: the timeline file's name and its merged appearances.
struct FileOnTimeline
{
    QString name;
    QList<FrameRange> appearances;
};

// The video platform's watch page of an id.
QString watchPageURL(const QString &videoId);

// A bracketed (or prefix-resolved) id in the name; `row` is the id's log row when it is logged.
MatchedSource filenameSource(const FileOnTimeline &file, const QString &videoId, const std::optional<LogIndexRow> &row,
                             std::optional<OriginalSource> original);
// An address with a video id embedded in the file.
MatchedSource fileTagSource(const FileOnTimeline &file, const QString &videoId, const QString &address,
                            const std::optional<LogIndexRow> &row, std::optional<OriginalSource> original);
// A stock library's naming; `credit`: the image's credit line, when it is one with a credit.
MatchedSource stockSource(const FileOnTimeline &file, const StockInfo &stock, const std::optional<QString> &credit);
// An original-source record of the file's name.
MatchedSource sidecarSource(const FileOnTimeline &file, const OriginalSource &record);
// A logged row found by base name (rescued) or by perceptual hashes (visual match, with the
// matched id).
MatchedSource rescuedSource(const FileOnTimeline &file, const LogIndexRow &row, std::optional<OriginalSource> original);
MatchedSource visualMatchSource(const FileOnTimeline &file, const QString &videoId, const LogIndexRow &row,
                                std::optional<OriginalSource> original);

// The row's display name; `otherwise` when it has none or an empty one.
QString creditedName(const LogIndexRow &row, const QString &otherwise);

} // namespace TimelineAnalysis
