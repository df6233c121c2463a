#pragma once

#include "TimelineParseResult.h"

#include <QString>

// Reads a REAPER project's text (versions 6 and 7) into its media items: one file per source
// path (items without one get running keys "rpp_1", "rpp_2", ...), one frame range per item at
// the project's frame rate (the first TIMEMODE line; 24 without one). Items are found by their
// nesting of "<" and ">" lines; only POSITION, LENGTH, NAME and FILE lines inside them are read.
// An item whose time is not finite or does not fit 64-bit frame numbers keeps its file and gives
// no usage. Pure; any thread.
namespace RPPProjectReader {

struct Read
{
    TimelineParseResult parsed;
    // The text ends inside a block, or opens none: a cut-off file or no project at all.
    bool incomplete = false;
};

// Lines end at line feeds; blanks and carriage returns around them do not count.
Read read(const QString &text);

} // namespace RPPProjectReader
