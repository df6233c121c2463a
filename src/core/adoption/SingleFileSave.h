#pragma once

#include "core/records/OriginalSourceDraft.h"
#include "core/records/VideoMetadata.h"

#include <QFuture>
#include <QLatin1String>
#include <QString>

#include <functional>
#include <optional>

class DownloadLog;
class OriginalSourceStore;

// The last step of adopting one outside file from the single-file adoption sheet: the standard
// name, the original-source record, the download-log row with its label, the provenance tag and,
// in the background, the perceptual fingerprint. Each step that fails is reported in the result
// and the following steps still run, so a renamed file always gets its row.
//
// run() blocks (the move, fsynced appends, log rewrites, the tag's rewrite of the file): call it
// on a worker thread. It holds nothing of the sheet, so closing the sheet stops none of it.
namespace SingleFileSave {

inline constexpr QLatin1String renameExistsWarning{"rename skipped: file with that name already exists"};
inline constexpr QLatin1String renameFailedPrefix{"rename skipped: "};
// The main window's words for a record or row that did not reach the disk.
inline constexpr QLatin1String libraryUnwritableMessage{"couldn't save: the library folder can't be written to."};
inline constexpr QLatin1String tagFailedConfirmation{"saved (couldn't write the source tag)"};
inline constexpr QLatin1String readOnlyReason{"the file is read-only"};

// The sheet's state at the press of "save".
struct Request
{
    QString filePath;        // the file when the sheet opened
    QString filename;        // its name then
    bool applyRename = false;
    QString suggestedRename;
    OriginalSourceDraft draft;
    QString fetchedVideoId;
    QString sourceURL;       // untrimmed
    QString tagText;         // the project label
    // What the sheet learnt of the file: a fetch, or the log row of a tagged or logged copy.
    QString fetchedTitle;
    std::optional<VideoMetadata> fetchedMetadata;
};

struct Result
{
    QString filePath;         // where the file is now
    QString filename;
    QString videoId;          // the row's id, also the fingerprint's key
    QString renameWarning;    // empty when the rename was done or not asked for
    bool libraryWriteFailed = false; // the record, the row or its label is not on disk
    // Why nothing was saved (AdoptableFile's reasons): the file went missing or unreadable while
    // the sheet was open, or has a name the log cannot keep and was not renamed. No record, row
    // or tag was written.
    QString fileProblem;
    bool tagAttempted = false;
    bool tagWritten = false;
    QString tagFailureReason; // when the tag was not written for a reason the user can change
};

// The handle a standard name starts with: the part before the first " - " (blanks and tabs
// trimmed) when it starts with "@" or "_"; else empty.
QString handleInFilename(const QString &filename);

// Runs the steps in order, once the file is found still there and readable. `log` and `store` are
// the library's download log and original-source store; `taggingStarted` is called (on this
// thread) just before the provenance tag is written.
Result run(const Request &request, DownloadLog &log, OriginalSourceStore &store, const std::function<void()> &taggingStarted = {});

// Fingerprints the file on the work pool and stores the hashes under `videoId` in the index at
// `indexPath`; nothing for audio, short or unreadable files. The future ends once the store was
// handed to the index's save queue.
QFuture<void> hashInBackground(const QString &filePath, const QString &videoId, const QString &indexPath);

} // namespace SingleFileSave
