#pragma once

#include "core/report/ReportState.h"

#include <QList>
#include <QString>

// Views of a report state's sources that the results screen and the reports share: the filter
// row, the sources without provenance, the filtered list, and the small text rules every report
// applies to a source's name and title. Pure functions; any thread.
namespace ProjectAnalysis {

// Whether the "show:" filter is offered: a main source identified as rescued or by visual match,
// or any unidentified file. Audio and stock sources are not consulted.
bool hasRescuedOrVisual(const ReportState &state);

// Main then audio sources that have neither an original-source record nor a source address.
QList<MatchedSource> untaggedSources(const ReportState &state);

// The main sources the state's confidence filter keeps, in their order; none for "unidentified".
QList<MatchedSource> filteredSources(const ReportState &state);

// A display name that names no creator: empty, "adopted", "Unknown" or "unknown" (exactly).
bool isPlaceholderName(const QString &displayName);

// The title without its extension when that is the extension of a media file (video, audio or
// image, any case): "clip.mp4" is "clip", while "Dr. Who clip" stays whole.
QString titleWithoutMediaExtension(const QString &title);

} // namespace ProjectAnalysis
