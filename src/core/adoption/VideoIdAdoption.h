#pragma once

#include "core/adoption/BatchItem.h"
#include "core/download/PlaylistProbe.h"

#include <QString>
#include <QStringList>

#include <chrono>

class DownloadLog;

// Adopting one batch item known only by its video id: the download engine prints the video's
// metadata without downloading anything, the row is logged from that answer, and the file gets
// the watch page as its provenance tag. Records one "batch adopt youtube file" operation in the
// diagnostics log, ended by exactly one success or failure.
//
// Blocking (the integrity check, the engine, the log append, the tag): the batch run calls it on
// a worker thread, one item at a time.
namespace VideoIdAdoption {

// The engine gets as long as the playlist probe: both only ask for metadata.
inline constexpr std::chrono::milliseconds defaultTimeLimit = PlaylistProbe::defaultTimeLimit;

// The engine's 17 arguments for the watch page; the address follows "--", so it can never be
// read as an option.
QStringList engineArguments(const QString &watchAddress);

// True only when the row is in the library's log (appended, or already there for this file)
// and the file carries the tag. The engine is the one downloads run, and only after its pin
// check; none usable, a launch failure, a non-zero exit, a run stopped at `timeLimit` and fewer
// than six printed lines all fail with nothing logged. A tag that cannot be written fails with
// the row kept.
bool adoptYouTubeFile(DownloadLog &log, const QString &libraryFolder, const BatchItem &item,
                      std::chrono::milliseconds timeLimit = defaultTimeLimit);

} // namespace VideoIdAdoption
