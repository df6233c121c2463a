#pragma once

#include "core/timeline/FrameRate.h"
#include "core/timeline/MatchedSource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The result state of the source report: what one timeline analysis hands to the screen, all
// fields at once. The start values are what the screen shows before its first analysis.
struct AnalysisResult
{
    QString projectName;
    QString timelineName;
    int totalFiles = 0; // files of the timeline, not clip uses
    QList<MatchedSource> sources;      // identified, not audio
    QList<MatchedSource> audioSources; // identified audio
    QList<MatchedSource> stockSources;
    QStringList unidentifiedFiles;   // names of used files that no rule identified
    QStringList disconnectedVolumes; // volumes that timeline paths point to and that are not mounted
    qint64 fps = 24; // the timebase that frame numbers count at
    FrameRate rate;  // the rate itself: 24000/1001 where fps is 24 at 23.976
    qint64 parseTimeMs = 0; // whole milliseconds spent identifying
    bool hasAnalyzed = false;
};

// What one run ends with.
struct AnalysisOutcome
{
    // The result to hand over; none when the run stopped before identifying anything (the file
    // could not be read by a reader that gives up, or no reader for its format is available).
    std::optional<AnalysisResult> result;
    // A short lower-case line naming the file when it could not be read whole; empty otherwise.
    QString readError;
};
