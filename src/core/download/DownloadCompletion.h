#pragma once

#include "core/records/CSVLogger.h"
#include "core/records/OriginalSourceDraft.h"

#include <QString>

#include <optional>

class Defaults;
class DownloadLog;
class OriginalSourceStore;

// The last stage of a download: what a finished file leaves behind. The file is checksummed, gets
// its row in the download log, its perceptual hashes and its original-source record, and the
// user hears and sees that it arrived. The queue item and the diagnostics are the queue's part.
namespace DownloadCompletion {

// What the pipeline learned about the finished file.
struct FinishedFile
{
    QString itemUrl;                                  // as queued
    QString tag;                                      // the project label
    std::optional<OriginalSourceDraft> originalSource;
    QString videoId;
    QString title;
    QString uploadDate;                               // as the engine printed it
    QString handle;
    QString displayName;
    bool isSocial = false;
    QString provenanceAddress;
    QString libraryFolder;
    QString filename;

    QString path() const;
};

// The handle as logged: "@" before a social handle that names no brand.
QString logHandle(const QString &handle, bool isSocial);

// Blocking file work, run off the GUI thread: drops the address's failed-download record and
// returns the file's SHA-256 (empty when the file cannot be read).
QString settleAndChecksum(const FinishedFile &file);

// What the item shows when its file could not get its row in the download log: the download did
// not complete, its file is removed again (removeUnlogged), and the failed-download record's retry
// downloads and logs it once the disk has room again.
inline const QString logFailedText = QStringLiteral("could not record the download in the library log — check free space, then try again");
inline const QString logFailedStatus = QStringLiteral("not logged");

// Removes a finished file whose row could not be written, so that no file without its row stays in
// the library; a file that a row of the log names (another download's) is left alone.
void removeUnlogged(const QString &libraryFolder, const QString &filename);

// Appends the log row through `log` into the file's library folder (nothing when the log already records this file under its video id), starts
// the perceptual hashes in the background when there is a video id, and stores the
// original-source event of a populated draft in `store`, the same library's. Returns what became
// of the row; a Failed row means the download must not be shown as complete, and its file is
// removed.
CSVLogger::LogOutcome record(DownloadLog &log, OriginalSourceStore &store, const FinishedFile &file,
                             const QString &sha256);

// Returns when every fingerprint that record() started has been stored or given up. Nothing in the
// program waits for them; a case does, before the library it wrote into goes.
void waitForFingerprints();

// The sound "Glass", the downloadComplete notice to the windows and, when Corvantis is not the
// active application, the desktop notice "Download complete" (with the title when `settings` say so).
void announce(const Defaults &settings, const QString &title);

} // namespace DownloadCompletion
