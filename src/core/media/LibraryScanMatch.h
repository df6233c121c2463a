#pragma once

#include "core/base/FolderNames.h"
#include "core/media/LibraryScanTable.h"
#include "core/media/LoggedIndex.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>
#include <string>
#include <vector>

// The media files at the top of a library folder and what the log says of them: which of their
// names it logs and which of their video ids (as LoggedIndex::holdsVideoId would answer), found
// in one pass over the log. Only the folder's names and ids are held, not the log's rows, which
// outnumber them, and each name once: as the bytes the folder lists (decoded only where they are
// not ASCII), matched with their ASCII letters folded, so that only a name with letters of its own
// case beyond ASCII keeps a lower-cased copy. Text is made only for the few files that the log
// does not settle. One scan, one thread.
class LibraryScanMatch
{
public:
    // The regular files of `folder` with a media extension, hidden ones left out, in the order the
    // folder lists them; none when it cannot be listed.
    static std::optional<LibraryScanMatch> list(const QString &folder);

    // Every name the folder listed, of any kind, hidden ones included.
    const FolderNames &listedNames() const { return m_listed; }
    qsizetype size() const { return qsizetype(m_files.size()); }
    QString name(qsizetype file) const;
    std::optional<QString> videoId(qsizetype file) const;

    // Marks what one row of the log names.
    void add(const LoggedIndex::Fields &fields);
    // Whether the rows added account for the file by its name or its video id.
    bool logged(qsizetype file) const;

private:
    // 12 bytes a file: offsets into m_text are 32-bit (list() gives up past 4 GiB of names), and a
    // listed name is at most 255 bytes, which decoding and lowering keep well under 64 KiB.
    struct File
    {
        quint32 name = 0; // as UTF-8, in m_text
        quint16 nameSize = 0;
        quint16 keySize = 0; // where lowering changes more than ASCII letters: the key that follows the name
        quint16 idBegin = 0; // in the name
        quint8 idSize = 0;   // 0: none
        bool nameLogged : 1 = false; // on the file that stands for its key: a row names it
        bool idLogged : 1 = false;   // on the file that stands for its id: a row holds it as it is
        // On the file that stands for an id of 8 to 10 characters, which counts when it begins
        // exactly one logged id: whether it begins one, and another one too.
        bool idBegun : 1 = false;
        bool beginsSeveral : 1 = false;
    };
    static_assert(sizeof(File) == 12, "one for every media file in the folder");
    // A run of m_beginnings.
    struct Span
    {
        qsizetype begin = 0;
        qsizetype size = 0;
    };

    LibraryScanMatch() = default;
    bool append(QByteArrayView listed);
    QByteArrayView text(quint32 begin, qsizetype size) const { return QByteArrayView(m_text.constData() + begin, size); }
    QByteArrayView nameOf(const File &file) const { return text(file.name, file.nameSize); }
    // The bytes a file's name is matched under, whose ASCII letters may still need folding.
    QByteArrayView keyOf(const File &file) const;
    QByteArrayView idOf(const File &file) const { return text(file.name + file.idBegin, file.idSize); }
    void index();
    // The file that stands for a key, given as bytes whose ASCII letters may still need folding.
    std::optional<quint32> fileForKey(QByteArrayView key) const;
    std::optional<quint32> fileForId(QByteArrayView id) const;

    // Every name, each followed by its key where it has one of its own.
    QByteArray m_text;
    std::vector<File> m_files;
    LibraryScanTable m_names; // by key, without the case of ASCII letters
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
