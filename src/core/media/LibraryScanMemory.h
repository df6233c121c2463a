#pragma once

#include "core/records/LogReadMark.h"
#include "core/records/LoggedFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <compare>
#include <optional>
#include <vector>

// What one library scan leaves for the next, so that a log that only grew since is read from
// where the last scan stopped and not from its start: each download appends one row, and a large
// log is hundreds of megabytes. It holds nothing of the log's rows, only what the outcome rested
// on: where its read of the log ended, the folder's names and what the log said of them, the store's
// keys it judged, and the addresses it looked for. Whatever it cannot vouch for sends the next
// scan through the whole log (LibraryScan::run).
//
// A plain record, owned by whoever runs the scans one after the other (the library watcher).
struct LibraryScanMemory
{
    // A name or key by 128 bits of its bytes: a large folder's names held as text would cost more
    // than the rest together.
    struct Digest
    {
        quint64 high = 0;
        quint64 low = 0;
        friend auto operator<=>(const Digest &, const Digest &) = default;
    };
    static Digest digest(QByteArrayView bytes);
    static Digest digest(const QString &text);

    // The address a file carries, as the media processor read it for the file as it was then.
    struct Embedded
    {
        LoggedFiles::Stamp file;
        QString ffmpegPath;
        qint64 limitMs = 0;
        QByteArray address; // trimmed, UTF-8; empty when it carries none
    };

    enum class Reading { Whole, Appended };

    QString folder;
    QString logPath;
    QString locationMode;

    // Where the last scan's read of the log ended, as the history's reads mark theirs: none sends
    // the next scan through the whole log.
    std::optional<LogReadMark> logMark;

    // The folder's media files by what the log said of them: logged (by name or video id), or
    // not; a file in neither was never asked (it is new, or something else settled it).
    std::vector<Digest> loggedFiles; // sorted
    QSet<QString> unloggedFiles;

    // The store keys the orphans were judged among (the dismissed ones left out), and the orphans.
    std::vector<Digest> judgedKeys; // sorted
    QStringList orphanedKeys;

    // Addresses looked for in the log, and whether a row holds them: found ones stay found.
    QHash<QByteArray, bool> addressLogged;
    // By file path. Kept through a whole scan too: the processor is not run again for a file
    // that did not change.
    QHash<QString, Embedded> embedded;

    // How the last scan read the log, and how many bytes of its rows.
    Reading lastReading = Reading::Whole;
    qint64 lastLogBytes = 0;
};
