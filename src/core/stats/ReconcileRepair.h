#pragma once

#include "core/stats/ReconcileIssue.h"

#include <QString>

#include <optional>

class Library;
struct OriginalSource;

// The steps behind the reconcile repairs: re-creating the log row of a file that lies in the
// library folder, tagging it with its source address, and changing the file name a row records.
// Each log step runs under the log's one lock and says what became of it, so a caller that moved
// a file for it can put the file back when nothing was written.
//
// Free functions without state. They block (the log, the media processor), so the results model
// runs them on a worker thread; tests call them directly.
namespace ReconcileRepair {

// The video id a file name carries (the library scan's rule); none without one.
std::optional<QString> filenameVideoId(const QString &filename);
// "recon_" and the first 12 characters of a fresh UUID in upper-case text form.
QString reconstructedVideoId();

// The row a repair writes, worked out from the issue, the file's original-source record and the
// address the file itself carries. Pure.
struct Row
{
    QString handle;
    QString title;
    QString url;
    QString videoId;
    QString filename;
};
Row rowFor(const ReconcileIssue &issue, const std::optional<OriginalSource> &record,
           const std::optional<QString> &embeddedURL);

enum class LogStep {
    Appended,    // the row is written
    AlreadyThere,// a row already names the file (or the row already reads so); nothing written
    NoSuchRow,   // a file-name edit found no row to change
    NotWritten,  // the log could not be written; it is as it was
};
inline bool written(LogStep step) { return step == LogStep::Appended || step == LogStep::AlreadyThere; }

// Appends `row` to the library's log unless a row of it already names the file, checked and
// appended under the log's lock.
LogStep appendUnlessLogged(Library &library, const Row &row);
// Changes the file name of the row found by `videoId` (or by `oldFilename` when the id is
// empty) in the log and the master log.
LogStep renameLoggedFile(Library &library, const QString &videoId, const QString &oldFilename,
                         const QString &newFilename);

// What a repair of the file in the library folder would write; none when the issue's name is not
// a bare name or no such file exists. Reads the file's embedded address (blocks).
std::optional<Row> prepare(Library &library, const ReconcileIssue &issue);
// Tags the file with the row's address when there is one (blocks); the result is not needed.
void tag(Library &library, const Row &row);

// prepare, the log step and the tag: whether the file's row is in the log now.
enum class Outcome { Repaired, NoFile, NotWritten };
Outcome repairIssue(Library &library, const ReconcileIssue &issue);

} // namespace ReconcileRepair
