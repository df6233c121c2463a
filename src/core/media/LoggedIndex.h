#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <functional>
#include <optional>

class QFile;

// What the readers outside the log's own need to know of the download log: which file names, video
// ids and source addresses it records, and each row's own file name and id. Built from the whole
// log when asked and thrown away after, so nothing goes stale. A reader that needs less (a library
// scan) takes the rows' fields as they stream by instead of the index. Any thread.
struct LoggedIndex
{
    struct Row
    {
        QString filename; // case kept; empty when the row names none
        QString videoId;  // empty when the row has none
        QString url;      // empty when the row has none
    };

    // What one non-blank data line offers for the columns a scan looks at: the column's value and,
    // in a row longer than ten fields, the same column counted from the row's end; each trimmed of
    // quotes and blanks, as UTF-8, empty ones and repeats left out. File names come without the
    // log writer's formula guard. The views last as long as the call they are handed to.
    struct Fields
    {
        QVarLengthArray<QByteArrayView, 2> filenames;
        QVarLengthArray<QByteArrayView, 2> videoIds;
        QVarLengthArray<QByteArrayView, 2> urls;
    };

    QSet<QString> filenames; // lower-cased
    QSet<QString> videoIds;
    QSet<QString> urls;
    QList<Row> rows; // one per non-blank data line, in log order

    // Whether `videoId` is logged: held as it is, or, for an id of 8 to 10 characters, the
    // beginning of exactly one logged id (file names carry shortened forms of long ids).
    bool holdsVideoId(const QString &videoId) const;
    // The video ids that rows of different pages and different files share. Engine ids of pages
    // without their own extractor are short words ("clip"): such an id names no one download,
    // so nothing may be stored or matched under it alone (a fingerprint would name the wrong file).
    QSet<QString> sharedVideoIds() const;
    // The same of the log at `logPath`, read as read() reads it without building the index: only
    // each id's first row is held, by hashes of its texts.
    static QSet<QString> sharedVideoIdsIn(const QString &logPath);
    // Whether `videoId` is one of them; only its own rows are looked at, so a check after each
    // download holds next to nothing, however long the log.
    static bool sharesVideoId(const QString &logPath, const QString &videoId);

    // Reads the log at `logPath`; an unreadable or non-UTF-8 log gives an empty index. The first
    // line is the header whatever it holds. A row longer than ten fields (a field that an older
    // version split with an unquoted comma) also offers the columns counted from its end.
    static LoggedIndex read(const QString &logPath);
    // The same from the log's text, or from its bytes (which must be valid UTF-8).
    static LoggedIndex fromText(const QString &logText);
    static LoggedIndex fromUtf8(QByteArrayView log);

    // Hands `use` the fields of each data line of the log at `logPath`, in log order, the header
    // left out, as read() reads them (bytes that are not UTF-8 read as replacement characters):
    // what read() is built from, for a reader that needs less than the whole index. The log is
    // read in blocks, so neither its text nor its rows are ever held whole. False, with nothing
    // handed on, when the log cannot be opened.
    static bool forEachRow(const QString &logPath, const std::function<void(const Fields &)> &use);
    // The same for the bytes of a whole log (valid UTF-8).
    static void forEachRow(QByteArrayView log, const std::function<void(const Fields &)> &use);
    // The same for the rows of the open log `log` that start at byte `from` or later, where a
    // whole read of it ended (LogReadMark::end()): a later reader that goes on from there takes
    // the rows appended since as a whole read takes them. False when the log cannot be read.
    static bool forEachRowAfter(const QFile &log, qint64 from, const std::function<void(const Fields &)> &use);

private:
    // forEachRow, passing over the lines before the first byte that `mayHold` (when given) answers
    // may belong to a row wanted (CSVLogger::detail::forEachLineMaybeHolding).
    static bool forEachRowMaybeHolding(const QString &logPath,
                                       const std::function<qsizetype(QByteArrayView lines)> *mayHold,
                                       const std::function<void(const Fields &)> &use);
    void reserveFor(qint64 logBytes);
    void add(const Fields &fields);

    // The ids sorted, made on the first prefix look-up.
    mutable std::optional<QStringList> m_sortedIds;
};
