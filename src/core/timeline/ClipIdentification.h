#pragma once

#include "core/timeline/AnalysisContext.h"
#include "core/timeline/LogIndex.h"
#include "core/timeline/MatchedSource.h"
#include "core/timeline/TimelineParseResult.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

// What identification makes of a parsed timeline's files: the sources it recognised, the stock
// files, the names it could not place, and the unmounted volumes the timeline points to.
struct Identification
{
    QList<MatchedSource> main; // sorted by earliest appearance
    QList<MatchedSource> stock; // likewise
    QStringList unidentified;  // timeline order
    QStringList disconnectedVolumes;
};

namespace TimelineAnalysis {

// Identifies every file of the timeline in order by the first rule that recognises it: a
// bracketed video id in its name, a stock library's naming, the source address embedded in the
// file, its base name (also without export suffixes) among the logged files, an original-source
// record of its name, its perceptual hashes. A file the timeline never uses is only looked at by
// the first two. Afterwards drops an unidentified WAV that accompanies an identified file, sorts
// the lists, queues hash learning for newly identified downloads and finds the unmounted volumes.
// `timelineFolder`: the folder of the timeline file, from which relative paths are taken.
// Stops, giving nothing, at the first file it reaches after context.stop was set.
std::optional<Identification> identifyFiles(const TimelineParseResult &parsed, const LogIndex &log,
                                            const LogIndex &byBaseName, const QString &timelineFolder,
                                            const AnalysisContext &context);

// The logged row whose base name is the file's base name once export suffixes ("_proxy",
// "_1080p", ...) are stripped from its end one at a time, looking up after each strip; nothing
// when no strip finds one.
std::optional<LogIndexRow> fuzzyRescue(const QString &filename, const LogIndex &byBaseName);

// The creator handle a downloaded file's name begins with ("@handle - ..."), without any "@".
std::optional<QString> handleOf(const QString &name);

// Whether a source of the main list is an audio source: its file has an audio extension, or its
// address is a music platform's page.
bool isAudioSource(const MatchedSource &source, const QSet<QString> &audioFileExts);

} // namespace TimelineAnalysis
