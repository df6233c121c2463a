#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What one library scan needs to know of the download log: which file names, video ids and
// source addresses it records, and each row's own file name and id. Built from the whole log at
// every scan and thrown away after it, so nothing goes stale between scans. Any thread.
struct LoggedIndex
{
    struct Row
    {
        QString filename; // case kept; empty when the row names none
        QString videoId;  // empty when the row has none
        QString url;      // empty when the row has none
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

    // Reads the log at `logPath`; an unreadable or non-UTF-8 log gives an empty index. The first
    // line is the header whatever it holds. A row longer than ten fields (a field that an older
    // version split with an unquoted comma) also offers the columns counted from its end.
    static LoggedIndex read(const QString &logPath);
    // The same from the log's text, or from its bytes (which must be valid UTF-8).
    static LoggedIndex fromText(const QString &logText);
    static LoggedIndex fromUtf8(QByteArrayView log);

private:
    // The ids sorted, made on the first prefix look-up.
    mutable std::optional<QStringList> m_sortedIds;
};
