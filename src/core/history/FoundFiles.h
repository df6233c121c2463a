#pragma once

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class EntryStore;
class LoggedNames;

namespace HistoryFileLookup {
class Listing;
}

// The files found for a list of history entries, by the entries' positions. Nearly every file is
// the library folder's item of its entry's own logged name: a bit says so, and the path is made
// when asked. Only the other finds (the name without its apostrophes, a renamed file found by its
// video id, a copy located outside the folder) keep a path, by entry id. A million entries whose
// files are all present keep a million bits, where a path each took about 280 MB.
//
// The positions are those of the entries the files were looked up for: when the entries change,
// grew() or carry() makes them follow, as the list's checks do.
class FoundFiles
{
public:
    FoundFiles() = default;
    // The files of the entries at positions [first, last), from one listing of `folder`. Parts of
    // one list, each looked up on a thread of its own, are joined with add().
    static FoundFiles lookUp(const EntryStore &entries, qsizetype first, qsizetype last, const QString &folder,
                             const HistoryFileLookup::Listing &listing, const LoggedNames &loggedNames);
    // Takes the finds of `part`, looked up in the same folder for other positions of the same entries.
    void add(FoundFiles part);

    // The folder the files were looked for in.
    const QString &folder() const { return m_folder; }
    bool has(qsizetype position, const EntryStore &entries) const;
    // The file of the entry at `position` of `entries`, the entries these were looked up for.
    std::optional<QString> at(qsizetype position, const EntryStore &entries) const;
    // A file kept by the entry's id: every find but one under the entry's own name in the folder.
    std::optional<QString> keptFor(const QUuid &id) const;
    // The file of the entry `id` from now on; none forgets it. `position`: the entry's in
    // `entries`, or -1 for an entry not loaded, whose file is kept by id.
    void set(const QUuid &id, qsizetype position, const EntryStore &entries, const std::optional<QString> &file);

    // The entries grew by `added` rows at the top, the rest where they were: a new row has no file
    // until it is looked up.
    void grew(qsizetype added);
    // `after` replaces `before`: each file follows its entry's id. An entry that keeps its id but
    // not its logged name keeps its file by id, so that every answer stays until the next look-up.
    void carry(const EntryStore &before, const EntryStore &after);

private:
    using Word = quint64;
    static constexpr qsizetype bitsPerWord = 64;
    static bool bitAt(const std::vector<Word> &bits, qsizetype position)
    {
        const size_t word = size_t(position / bitsPerWord);
        return position >= 0 && word < bits.size() && (bits[word] >> (position % bitsPerWord)) & 1;
    }
    bool ownAt(qsizetype position) const { return bitAt(m_own, position); }
    void setOwn(qsizetype position, bool on);
    // The path of a find under the logged name of the entry at `position`.
    QString ownPath(const EntryStore &entries, qsizetype position) const;

    QString m_folder;
    std::vector<Word> m_own;             // by position: found under the entry's own logged name
    QHash<QUuid, QString> m_elsewhere; // every other find, by entry id
};
