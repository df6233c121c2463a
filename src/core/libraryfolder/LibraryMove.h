#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Library;

// Moving the whole library folder somewhere else: every entry directly inside the folder in force
// goes, whole, into the new folder under its own name, and the new folder becomes the library.
//
// The record of the library moves first and as one unit: `_library` (the log, the source store,
// the fingerprints) is moved under the log's lock and the folder setting is changed before that
// lock is released, so a download that logs meanwhile writes into the one folder that holds the
// log. When `_library` cannot move, nothing moves and the folder stays as it was. No existing
// name is ever replaced; across file systems an entry is copied under a hidden name, checked,
// renamed into place and only then removed from the old folder.
//
// A move is recorded before anything moves ("library_move.json" beside the application's other
// state, written whole, 0600) and the record goes once it ends. A record found at the next start
// means the program was killed during the move: resumeInterrupted() finishes it when the record
// of the library had already moved, and otherwise undoes what had begun, and says which files are
// where.
//
// Free functions; run() blocks for as long as the copies take, so callers run it on a worker.
// The caller's GUI thread afterwards makes the new folder known (Library::setFolder).
namespace LibraryMove {

enum class Outcome {
    Moved,           // the folder changed; `moved` of `total` entries are in the new folder
    Failed,          // nothing moved and the folder did not change
    DownloadRunning, // refused: a download would log into the old folder
};

struct Result
{
    Outcome outcome = Outcome::Failed;
    int moved = 0;
    int total = 0;
    // Each entry left in the old folder, as "name (why)".
    QStringList notMoved = {};
};

// "moved N files", "moved X of N files; left in the old folder: a.mp4 (no space left on the new
// drive), …", "move failed" or "move failed: a download is running".
QString statusText(const Result &result);

// Moves `from` to `to` (a file, a folder with everything in it, or a link), never replacing what
// already stands at `to`. False leaves `from` as it was and `to` untouched.
bool moveEntry(const QString &from, const QString &to);

// Moves the contents of the library's folder into `newFolder` (created with its parents when
// missing). `downloadRunning` is asked under the log's lock; when it answers true nothing moves.
// `progress`, if given, hears how many of the entries have moved: 0 once the move is recorded,
// then after each entry.
Result run(Library &library, const QString &newFolder, const std::function<bool()> &downloadRunning,
           const std::function<void(int moved, int total)> &progress = {});

// "library_move.json" in the application-data folder.
QString journalPath();

// At start-up, before anything reads the library: finishes or undoes a move that a kill cut
// short, sets the library folder to where the library now is, and answers what the user is told
// (plain text: which files are in which folder). None when no move was cut short.
std::optional<QString> resumeInterrupted(Library &library);

} // namespace LibraryMove
