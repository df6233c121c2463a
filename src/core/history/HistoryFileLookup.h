#pragma once

#include "core/records/LoggedNames.h"
#include "core/records/HistoryEntry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// The file behind a logged download. The log keeps only a file name and a video id, so the file
// is looked for in the library folder with three increasingly loose tests. Any thread; it reads
// the disk, so the history list calls it off the GUI thread.
namespace HistoryFileLookup {

// Whether `id` stands in `name` as a whole token: bounded on each side by the name's end or by a
// character that is not a letter or digit ("[clip]", "clip.mp4", "a - clip - b"). Engine ids can
// be short words, so "tone" is no token of "Cornerstone" and "page-1" none of "page-10".
bool holdsIdToken(QStringView name, QStringView id);

// The logged name when an item of that name exists in the library folder; else the name with
// every apostrophe removed; else, for an entry with a video id, the first item directly in the
// folder that holds the id as a whole token and that no log row names (`loggedNames`, as
// HistoryEntries::loggedNames gives them for the whole log): a renamed
// file is still found, another download's file never is. A logged name that is not a single path
// component ("a/b", "..") never leads out of the folder: it goes straight to the id search.
std::optional<QString> findFile(const HistoryEntry &entry, const QString &libraryFolder,
                                const LoggedNames &loggedNames);

// One listing of the folder made ready for many look-ups: the names for the exact tests and all
// names joined, so that the id search is one substring scan rather than one per name.
class Listing
{
public:
    // Many: the runs of letters and digits of every name are indexed too, and an id search looks
    // only at the names that hold the id's rarest run, for a caller that looks up every entry of
    // a library (a scan of every name per entry grew with the entries times the files).
    enum class Lookups { Few, Many };
    explicit Listing(QStringList names, Lookups lookups = Lookups::Few);
    bool contains(const QString &name) const { return m_names.contains(name); }
    // The first name, in listing order, that holds the id as a whole token and is not one of
    // `excluded`.
    std::optional<QString> firstHoldingToken(const QString &id, const LoggedNames &excluded = {}) const;

private:
    QStringList m_listing;
    QSet<QString> m_names;
    QString m_joined;                // every name followed by '/', which no name holds
    std::vector<qsizetype> m_starts; // where each name begins in m_joined
    // With Lookups::Many: each run of letters and digits, by its hash, and the names holding it
    // (or a run of the same hash) as a whole run, in listing order. Keyed by the hash, a look-up
    // makes no text: every name it offers is tested for the whole id.
    bool m_runsIndexed = false;
    QHash<size_t, std::vector<qsizetype>> m_namesWithRun;
};

// The same answer from one listing of the folder, so that many entries cost one directory read.
std::optional<QString> findFileIn(const HistoryEntry &entry, const QString &libraryFolder, const Listing &listing,
                                  const LoggedNames &loggedNames);

// Every item directly in the folder, hidden ones included, in listing order.
QStringList listFolder(const QString &libraryFolder);

} // namespace HistoryFileLookup
