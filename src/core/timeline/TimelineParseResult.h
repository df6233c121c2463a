#pragma once

#include "core/timeline/FrameRate.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// What a timeline reader makes of one exported timeline: the media files it defines and the frame
// ranges in which it uses them. Plain values, made on the analysing thread and handed on by value.

// A (start, end) pair of timeline frames, as the timeline writes it; nothing orders the two.
using FrameRange = std::pair<qint64, qint64>;

// One media file that a timeline references.
struct TimelineFile
{
    QString id;   // the reader's own key for the file; the key of clipUsages
    QString name; // the file name as the timeline gives it; identification works on this
    QString path; // where the timeline says the file is: for the XML formats a file URL text with
                  // its percent-escapes decoded, for REAPER projects a plain path; may be empty

    friend bool operator==(const TimelineFile &, const TimelineFile &) = default;
};

struct TimelineParseResult
{
    // The highest frame rate a timeline is taken at; a rate above it is no rate (editing programs
    // stop at 120, high-speed footage at a few hundred), so the timeline counts at 24.
    static constexpr qint64 maxFps = 1000;

    // Every file the timeline defines, used or not, in the order they are identified and listed.
    QList<TimelineFile> files;
    // Per file key, the frame ranges in which the timeline uses that file. A key without a file in
    // `files` is passed over by the analysis.
    QHash<QString, QList<FrameRange>> clipUsages;
    // The timeline's timebase, 1 to maxFps: the whole frames a second of its timecodes counts and
    // its frame numbers are counted at; 24 when the file gives none.
    qint64 fps = 24;
    // The rate itself, as the rational it is (24000/1001 for a timebase of 24 at 23.976).
    FrameRate rate;

    void setRate(const FrameRate &frameRate)
    {
        rate = frameRate;
        fps = frameRate.timebase();
    }
};
