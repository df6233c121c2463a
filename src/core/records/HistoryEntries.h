#pragma once

#include "core/records/EntryStore.h"
#include "core/records/HistoryEntry.h"
#include "core/records/LogRow.h"
#include "core/records/LoggedNames.h"

#include <QList>
#include <QtGlobal>
#include <QSet>
#include <QStringList>

#include <optional>

class LoggedFiles;
class QFile;

// Turns the library's download log into history entries for the library windows (history list,
// statistics, the main window's already-downloaded check, the untracked-clips scan).
namespace HistoryEntries {

// The history view's load of the log at `path`: the whole library log, newest first, with rows
// that describe the same file folded into one. Reads on the caller's thread without the log's
// lock (the library object reads its own log off the GUI thread); an unreadable log gives nothing.
// With `logged`, every row's video id and file name go into it too, and its stamp is set when the
// read saw one state of the file; with `labels`, every row's non-empty trimmed project label (of
// all rows, also those folded away); with `names`, the names the entries give their files, as
// loggedNames() of the result gives them. One pass gives the library all it keeps.
EntryStore loadEntriesFrom(const QString &path, LoggedFiles *logged = nullptr, QSet<QString> *labels = nullptr,
                           LoggedNames *names = nullptr);
// The entries of the rows that start at or after byte `from` of the open log `file`, a row's
// start in a log already read up to there: folded among themselves only, newest first. With
// `logged`, `labels` and `names`, as loadEntriesFrom; the stamp is the caller's to set.
EntryStore loadEntriesAfter(const QFile &file, qint64 from, LoggedFiles *logged = nullptr,
                            QSet<QString> *labels = nullptr, LoggedNames *names = nullptr);
// The newest rows of the log at `path`, read ahead of the whole log so that a window shows them at
// once: the rows that start in its last `bytes` bytes, folded, newest first, and of those only the
// ones a whole read keeps, with the same texts and in the same order. A row whose file name an
// older row may also give is left out: the whole read may fold it away. Ids are new; the whole
// log when it is no longer than `bytes`. Reads without the log's lock, as loadEntriesFrom.
EntryStore loadNewestEntriesFrom(const QString &path, qint64 bytes);
// How many of the last bytes of a log of `size` bytes are read first, ahead of its whole read; 0
// when the whole read is quick enough.
qint64 newestFirstBytes(qint64 size);
// Logs of at least `from` bytes have their last `bytes` read first (0, 0: as the program does).
void setNewestFirstForTesting(qint64 from, qint64 bytes);
// Whether row `i` of `a` and row `j` of `b` were read from the same log row (by date, address,
// file, video id and title).
bool sameLogRow(const EntryStore &a, qsizetype i, const EntryStore &b, qsizetype j);
// Gives the rows of a whole read the ids the same rows have in `newest`, a read of the newest
// rows before it, so that checks made on those stay. Answers how many rows were matched.
qsizetype carryIds(EntryStore &whole, const EntryStore &newest);
// loadEntriesFrom(path), unless demo entries are given: they are returned unchanged and the log is
// not read.
EntryStore loadEntries(const QString &path, const std::optional<QList<HistoryEntry>> &demoEntries);
// The entry of one row as a load would make it.
HistoryEntry entryFromRow(const LoggedRow &row);
// The label a row shows for its stored project_tag column: trimmed, its formula guard taken off,
// as its entry holds it. Every list of the log's labels goes by it, so a label offered in a menu is
// the one its rows show.
QString labelOf(const QString &stored);
// Whether `fresh` is `previous` with rows added at the top only (the same rows in the same order,
// by date, address, file, video id and title; `previous` not empty). If so, its rows take the ids
// they had in `previous`, so that checks and selections survive a read: written only where they
// differ, since a write copies a list that is shared.
bool keepIds(EntryStore &fresh, const EntryStore &previous);
// The names the log's rows give their files, as logged and without apostrophes (the form the
// file lookup also accepts): a file of one of these names belongs to its row, and the lookup
// never hands it to another row as that row's renamed file.
LoggedNames loggedNames(const EntryStore &entries);
// Called at the start of every read of a log, on the reading thread; tests count reads with it.
void setReadObserverForTesting(void (*observer)());

// The platform name shown for a logged address: a brand when the host names one, "X/Twitter",
// "Washington Post" for a bare "wapo" text, else the host's first label capitalised, or "Other".
QString derivePlatform(const QString &url);

} // namespace HistoryEntries
