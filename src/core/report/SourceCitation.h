#pragma once

#include "core/report/CitationParts.h"
#include "core/report/ReportChoices.h"
#include "core/timeline/MatchedSource.h"

#include <QString>

// One bibliography entry of the source report: a source found in an analysed timeline cited as
// the online video it was downloaded from, as the work its footage comes from, or as the video
// followed by a note on the footage. Pure functions; any thread.
namespace ProjectAnalysis {

// The online video when the source has no original source; the video and the footage note when
// it has one and both an address and a display name; otherwise the original work, with the
// source's address as it stands.
QString formatCitation(const MatchedSource &source, CitationStyle style);

// The display name ("Unknown" when empty) without its leading "@" signs; a name made only of
// "@" signs stays whole.
QString creatorForCitation(const MatchedSource &source);

// The online-video entry, dated by the download date.
QString formatOnlineVideoCitation(const MatchedSource &source, CitationStyle style);

QString formatOriginalSourceCitation(const OriginalSource &os, const QString &obtainedURL, CitationStyle style);

// The same text for every style.
QString formatOriginalSourceNote(const OriginalSource &os, CitationStyle style);

// The platform an address names; with no brand, "Online image" for a source whose file is an
// image, else "Online video" (also without a source).
QString platformName(const QString &url, const MatchedSource *source);

} // namespace ProjectAnalysis
