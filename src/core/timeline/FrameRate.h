#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A timeline's frame rate as the rational it is: 24000/1001 frames a second for 23.976, 30000/1001
// for 29.97, 60000/1001 for 59.94, whichever format named it. Frame numbers and timecodes count at
// the timebase (24, 30, 60 for those), the whole rate a timecode's seconds are made of; seconds are
// frames times the frame duration, exactly. A plain value; any thread.
struct FrameRate
{
    qint64 numerator = 24; // frames ...
    qint64 denominator = 1; // ... per this many seconds; 1 or 1001
    bool dropFrame = false; // timecodes skip frame numbers (only at 30000/1001 and 60000/1001)

    // The whole frames a timecode second counts: the rate rounded to the nearest whole number.
    qint64 timebase() const;
    // The real duration of `frames` frames, in seconds.
    double seconds(qint64 frames) const;
    // How a person names it: "25", "23.976", "29.97", "59.94".
    QString text() const;

    // A whole timebase, with the NTSC flag that makes it 1000/1001 of itself (as Premiere-style XML
    // writes a rate); nothing for a timebase outside 1 to TimelineParseResult::maxFps.
    static std::optional<FrameRate> fromTimebase(qint64 timebase, bool ntsc = false);
    // The rate whose frames last `durationNumerator`/`durationDenominator` seconds (an FCPXML
    // "frameDuration"): 1001/30000 gives 30000/1001; nothing when it is no rate from 1 to maxFps.
    static std::optional<FrameRate> fromFrameDuration(qint64 durationNumerator, qint64 durationDenominator);
    // A rate as an export dialog names it: "25", "23.976", "23.98", "29.97", "59.94", "47.952";
    // the fractional ones are the NTSC rates just below a whole timebase.
    static std::optional<FrameRate> fromText(QStringView text);

    friend bool operator==(const FrameRate &, const FrameRate &) = default;
};
