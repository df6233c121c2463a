#pragma once

#include "core/download/PlaylistProbe.h"
#include "core/records/CSVLogger.h"
#include "core/records/VideoMetadata.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class DiagnosticsOperationHandle;
class DownloadLog;

// The single-file adoption sheet's metadata fetch: the download engine prints six fields of the
// page the user pasted, without downloading anything, and the adopted file gets its download-log
// row from that answer at once. One "external adopt metadata fetch" operation in the diagnostics
// log, begun on the GUI thread and ended by run() with exactly one success or failure.
//
// run() blocks (the pin check, the engine, the fsynced append): call it on a worker thread. It
// needs nothing of the sheet, so a fetch that ends after the sheet closed still writes its row
// and its events.
namespace MetadataFetch {

// Only metadata is asked for, as by the playlist probe.
inline constexpr std::chrono::milliseconds defaultTimeLimit = PlaylistProbe::defaultTimeLimit;

inline constexpr QLatin1String operationName{"external adopt metadata fetch"};
inline constexpr QLatin1String unreachableMessage{"couldn't connect -- check the URL"};
inline constexpr QLatin1String failedMessage{"couldn't fetch metadata from that URL"};
inline constexpr QLatin1String successPrefix{"metadata fetched and logged for "};

enum class Outcome {
    Fetched,     // six lines and exit 0; the row is in the log (appended, or there already)
    NotFetched,  // a non-zero exit, fewer than six lines, or a run stopped at its time limit
    Unreachable, // no engine, a tool-folder copy failing its pin, or a launch failure
    NotLogged,   // fetched, but the row could not be written
};

struct Result
{
    Outcome outcome = Outcome::NotFetched;
    // Set for Fetched and NotLogged.
    VideoMetadata metadata;
    CSVLogger::LogOutcome logged = CSVLogger::LogOutcome::Failed;
};

// The 13 extensions (lower case) whose files count as audio: the codec "none", else "avc1".
bool isAudioFilename(const QString &filename);

// The record kept by the sheet from the engine's lines (at least six): uploader id, channel and
// uploader absent when empty or "NA", the upload date as printed, `address` as the page address.
VideoMetadata metadataFrom(const QStringList &engineLines, const QString &address, const QString &filename);

// Logs the operation's start event for the trimmed, non-empty `address` and the adopted file's
// name (scrubbed: "url", "file_ext"; in memory: "url", "filename").
std::shared_ptr<DiagnosticsOperationHandle> begin(const QString &address, const QString &filename);

// Runs the engine the downloads run (after its pin check) with the 17 metadata arguments, the
// address after "--", and logs the row through `log` into the library at `libraryFolder` on
// success. Ends `operation`.
Result run(DownloadLog &log, const QString &libraryFolder, const QString &address, const QString &filename,
           const std::shared_ptr<DiagnosticsOperationHandle> &operation,
           std::chrono::milliseconds timeLimit = defaultTimeLimit);

} // namespace MetadataFetch
