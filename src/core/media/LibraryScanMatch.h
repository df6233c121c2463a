#pragma once

#include "core/base/FolderNames.h"
#include "core/media/LibraryScanTable.h"
#include "core/media/LoggedIndex.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The media files at the top of a library folder and what the log says of them: which of their
// names it logs and which of their video ids (as LoggedIndex::holdsVideoId would answer), found
// in one pass over the log. Only the folder's names and ids are held, by 64-bit hashes (seeded
// for the process), not the log's rows, which outnumber them, nor the names' text: a large
// folder's names were most of a scan's memory, held all through its pass over the log. Names are
// matched with their letters lowered, ASCII ones folded as they are hashed. The folder is listed
// again for the names of its files once the rows are added. One scan, one thread.
class LibraryScanMatch
{
public:
    // The regular files of `folder` with a media extension, hidden ones left out; none when it
    // cannot be listed.
    static std::optional<LibraryScanMatch> list(const QString &folder);
    // Hands `use` the same files, in the order the folder lists them, each with its video id,
    // without matching them: `use` returns false to stop. What the listing found (as
    // listedNames()); none when the folder cannot be listed.
    using MediaUse = std::function<bool(const QString &name, const std::optional<QString> &videoId)>;
    static std::optional<FolderNames> forEachMediaFile(const QString &folder, const MediaUse &use);

    // Every name the folder listed, of any kind, hidden ones included.
    const FolderNames &listedNames() const { return m_listed; }
    // How many media files it listed.
    qsizetype size() const { return qsizetype(m_files.size()); }

    // Marks what one row of the log names.
    void add(const LoggedIndex::Fields &fields);

    // Lists the folder again and hands `use`, in the order the folder lists them, each media
    // file that the first listing held too: its name, its video id, and whether the rows added
    // account for it by its name or its id. A file that came since is left to the next scan.
    // `use` returns false to stop. False when the folder cannot be listed now.
    using FileUse = std::function<bool(const QString &name, const std::optional<QString> &videoId, bool logged)>;
    bool forEachFile(const FileUse &use) const;

private:
    // A listed media file's name and id, by their hashes.
    struct Key
    {
        quint64 name = 0; // of the name's lower case, ASCII letters folded as they are hashed
        quint64 id = 0;
        quint8 idSize = 0; // 0: none
    };
    // The key's fields, and what the rows said of it, in 24 bytes.
    struct File
    {
        quint64 name = 0;
        quint64 id = 0;
        quint8 idSize = 0;
        bool nameLogged : 1 = false; // on the file that stands for its name: a row names it
        bool idLogged : 1 = false;   // on the file that stands for its id: a row holds it as it is
        // On the file that stands for an id of 8 to 10 characters, which counts when it begins
        // exactly one logged id: whether it begins one, and another one too.
        bool idBegun : 1 = false;
        bool beginsSeveral : 1 = false;
    };
    static_assert(sizeof(File) == 24, "one for every media file in the folder");
    // A run of m_beginnings.
    struct Span
    {
        qsizetype begin = 0;
        qsizetype size = 0;
    };

    LibraryScanMatch() = default;
    static Key keyOf(quint64 name, QByteArrayView id);
    void index();
    // The file that stands for a name's or an id's hash.
    std::optional<quint32> fileForName(quint64 hash) const;
    std::optional<quint32> fileForId(quint64 hash) const;
    // Whether the rows added account for a file of `key`; none when no file listed had its name.
    std::optional<bool> logged(const Key &key) const;

    QString m_folder;
    std::vector<File> m_files;
    LibraryScanTable m_names; // by name, without the case of its letters
    LibraryScanTable m_ids;
    quint32 m_shortIdSizes = 0; // bit n: some short id is n characters long
    // The first logged id that a short id begins, past the short id, where it is longer: a file
    // named with a logged id's first characters. A short id is more often the whole logged id,
    // which takes no room here.
    QHash<quint32, Span> m_longerFirsts;
    QByteArray m_beginnings;
    std::string m_buffer;
    FolderNames m_listed;
};
