#pragma once

#include "AnalysisContext.h"
#include "LogIndex.h"
#include "MatchedSource.h"
#include "TimelineParseResult.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

// What identification makes of a parsed timeline's files: the sources it recognised, the stock
// files, the names it could not place, and the unmounted volumes the timeline points to.
struct Identification
{
    QList<MatchedSource> main; // sorted by earliest appearance
    QList<MatchedSource> stock;
    QStringList unidentified;  // timeline order
    QStringList disconnectedVolumes;
};

namespace TimelineAnalysis {

// Looks at every file of the timeline in order and stops, giving nothing, at the first file it
// reaches after context.stop was set. The recognising rules take their place in front of the last
// one; a file the timeline uses that no rule recognises is unidentified, and a file it never uses
// is left out.
std::optional<Identification> identifyFiles(const TimelineParseResult &parsed, const LogIndex &log,
                                            const LogIndex &byBaseName, const AnalysisContext &context);

// Whether a source of the main list is an audio source: its file has an audio extension, or its
// address is a music platform's page.
bool isAudioSource(const MatchedSource &source, const QSet<QString> &audioFileExts);

} // namespace TimelineAnalysis
