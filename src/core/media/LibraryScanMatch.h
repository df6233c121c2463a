#pragma once

#include "core/media/LoggedIndex.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <string>

// The media files at the top of a library folder and what the log says of them: which of their
// names it logs and which of their video ids (as LoggedIndex::holdsVideoId would answer), found
// in one pass over the log. Only the folder's names and ids are held, not the log's rows, which
// outnumber them; and since nearly every name is ASCII, names are kept as the bytes the folder
// lists, with text made only for the few files that the log does not settle. One scan, one
// thread.
class LibraryScanMatch
{
public:
    // The regular files of `folder` with a media extension, hidden ones left out, in the order the
    // folder lists them; none when it cannot be listed.
    static std::optional<LibraryScanMatch> list(const QString &folder);

    qsizetype size() const { return m_files.size(); }
    QString name(qsizetype file) const;
    std::optional<QString> videoId(qsizetype file) const;

    // Marks what one row of the log names.
    void add(const LoggedIndex::Fields &fields);
    // Whether the rows added account for the file by its name or its video id.
    bool logged(qsizetype file) const;

private:
    // A run of m_text.
    struct Span
    {
        qsizetype begin = 0;
        qsizetype size = -1; // -1: none
    };
    struct File
    {
        Span name; // as UTF-8
        Span key;  // the name in lower case
        Span id;
    };
    struct IdState
    {
        bool exact = false;
        std::string firstBeginning; // the first logged id that it begins
        bool begun = false;
        bool several = false; // it begins another one too
    };

    LibraryScanMatch() = default;
    void append(QByteArrayView listed);
    Span keep(QByteArrayView bytes);
    QByteArrayView text(Span span) const { return QByteArrayView(m_text.data() + span.begin, span.size); }
    void index();

    // Every name, key and id, one after the other. The tables hold views of it, which stay valid
    // when the match moves, as its bytes do not.
    QByteArray m_text;
    QList<File> m_files;
    QHash<QByteArrayView, bool> m_names; // key: whether it is logged
    QHash<QByteArrayView, IdState> m_ids;
    bool m_shortIds = false;
    std::string m_buffer;
};
