#pragma once

#include "core/base/FolderNames.h"
#include "core/records/LoggedNames.h"
#include "core/records/HistoryEntry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUtf8StringView>

#include <optional>
#include <utility>
#include <vector>

class QStringEncoder;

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

// One listing of the folder made ready for many look-ups: all names joined, so that the id search
// is one substring scan rather than one per name, and a table of the names' hashes for the exact
// tests. The names are held once, in the joined text, as UTF-8 (the file system's own form, half
// the size of UTF-16 for most names): a library folder of a million files is listed for every
// look-up pass of the history list, beside everything else the list prepares.
class Listing
{
public:
    // Many: the runs of letters and digits of every name are indexed too, and an id search looks
    // only at the names that hold the id's rarest run, for a caller that looks up every entry of
    // a library (a scan of every name per entry grew with the entries times the files).
    // With `claimed` (Many only), the names it holds are left out of the runs: an id search never
    // offers a name that a log row claims, so the look-ups, which pass the same names as excluded,
    // answer as before, and a library whose files are all present indexes almost nothing. Their
    // texts go too: such a name is only ever asked whether it is listed, which a hash of 64 bits
    // answers (wrongly, for a name not listed, about once in 2^64 tries). At a million rows the
    // names of the files present were 7 MB held beside the look-ups of every entry.
    enum class Lookups { Few, Many };
    explicit Listing(QStringList names, Lookups lookups = Lookups::Few, const LoggedNames *claimed = nullptr);
    // The listing of listFolder(), made without a list of the names in between.
    static Listing ofFolder(const QString &libraryFolder, Lookups lookups = Lookups::Few,
                            const LoggedNames *claimed = nullptr);
    // Makes a listing made for few look-ups the one Lookups::Many with `claimed` would have made,
    // for a caller that lists the folder before it knows the names its rows claim.
    void indexRuns(const LoggedNames *claimed);
    // The names it holds, as a digest another listing's can be compared with.
    const FolderNames &listedNames() const { return m_listed; }
    bool contains(QStringView name) const;
    // The same for a name's UTF-8; bytes that are not valid UTF-8 are no listed name's.
    bool containsUtf8(QByteArrayView name) const;
    // Whether a listed name holds a replacement character: only then can a name whose bytes are
    // not UTF-8 be listed as its decoded text.
    bool holdsReplacementCharacter() const { return m_holdsReplacement; }
    // The first name, in listing order, that holds the id as a whole token and is not one of
    // `excluded`.
    std::optional<QString> firstHoldingToken(const QString &id, const LoggedNames &excluded = {}) const;
    // False only where firstHoldingToken() of the ASCII `id` surely finds nothing: some run of its
    // letters and digits is in no listed name. Reads no text but the id, for a long list whose
    // files are mostly not there.
    bool mayHoldAsciiToken(QByteArrayView id) const;

private:
    Listing() = default;
    void add(QStringView name, QStringEncoder &utf8);
    // The same for a name of ASCII bytes, its own UTF-8.
    void addAscii(QByteArrayView name);
    // Keeps the names of `claimed` by their hashes alone (see Lookups); m_names is made again.
    void dropClaimedTexts(const LoggedNames &claimed);
    void indexNames();
    // Makes the look-up tables once every name was added.
    void index(Lookups lookups, const LoggedNames *claimed);
    qsizetype count() const { return qsizetype(m_starts.size()); }
    QUtf8StringView nameAt(qsizetype index) const;

    // A name, or a run of letters and digits of one, by its hash: a table of these sorted by hash,
    // then by the name's place in the listing, answers a look-up without a text per entry. Half
    // of a hash is enough: names of a shared hash are all offered, and each is tested in full.
    struct Hashed
    {
        quint32 hash;
        quint32 name;
        friend bool operator<(const Hashed &a, const Hashed &b)
        {
            return a.hash != b.hash ? a.hash < b.hash : a.name < b.name;
        }
        friend bool operator==(const Hashed &a, const Hashed &b) { return a.hash == b.hash && a.name == b.name; }
    };
    // A name is hashed from its UTF-8 (in the source), a run of letters and digits from its
    // UTF-16: each table is asked with the form it was made from.
    static quint32 hashOf(QStringView text) { return quint32(qHash(text)); }
    // Hashed entries sorted, with where each range of hashes of the same leading bits begins: a
    // look-up reads a few neighbouring entries, as a hash table's would.
    struct Table
    {
        std::vector<Hashed> entries;
        std::vector<quint32> firsts;
        int shift = 32;
        // Sorts the entries, drops repeats, and makes `firsts`.
        void finish();
        // The entries of `hash`, in listing order.
        std::pair<const Hashed *, const Hashed *> holdersOf(quint32 hash) const;
    };

    QByteArray m_joined;             // every name in UTF-8 followed by '/', which no name holds
    std::vector<qsizetype> m_starts; // where each name begins in m_joined
    FolderNames m_listed;
    bool m_holdsReplacement = false;
    Table m_names;                   // the hash of each name's UTF-8
    // A claimed name's hash of 64 bits, its upper half as the hash and its lower as the "name".
    Table m_claimed;
    // With Lookups::Many: each run of letters and digits of each name, once per name. Keyed by
    // the hash, a look-up makes no text: every name it offers is tested for the whole id.
    bool m_runsIndexed = false;
    Table m_runs;
};

// Whether the listing's folder holds an item of the logged name `name`, the first test of
// findFileIn(): the file is then the folder's path joined with the name.
bool isUnderOwnName(const QString &name, const Listing &listing);
// The same for the name's UTF-8 (bytes that are not valid UTF-8 are no listed name's): a look-up
// of every entry of a long list needs no text of the names found.
bool isUnderOwnNameUtf8(QByteArrayView name, const Listing &listing);

// The same answer from one listing of the folder, so that many entries cost one directory read.
std::optional<QString> findFileIn(const HistoryEntry &entry, const QString &libraryFolder, const Listing &listing,
                                  const LoggedNames &loggedNames);
// The answer of findFileIn() for an entry that isUnderOwnName() answered false for.
std::optional<QString> findFileNotUnderOwnName(const HistoryEntry &entry, const QString &libraryFolder,
                                               const Listing &listing, const LoggedNames &loggedNames);

// Every item directly in the folder, hidden ones included, in listing order.
QStringList listFolder(const QString &libraryFolder);

} // namespace HistoryFileLookup
