#pragma once

#include <QDate>
#include <QString>

#include <optional>

// What the download engine reported about one address. It also owns the rule that names every
// downloaded file: the library watcher, the timeline analysis and adoption recognise files by
// the bracketed id, the leading handle and the parenthesised date, so the rule must not drift.
struct VideoMetadata
{
    QString videoId;
    QString title;
    std::optional<QString> uploaderId;
    std::optional<QString> channel;
    std::optional<QString> uploader;
    QString uploadDate;                  // "yyyy-MM-dd", or "NA" when the engine does not know
    std::optional<QString> description;
    QString vcodec;                      // "none" when the media has no video
    double duration = 0;                 // seconds
    QString webpageURL;
    std::optional<QString> extractor;    // the engine's site handler, e.g. "Substack"

    // "<handle> - <title> [<id>] (<date>).<mp3|mp4>", with "@" before the handle of a social
    // source. The date is the argument, not uploadDate; an empty or "NA" date becomes today.
    QString filename(const QString &handle, const QString &uploadDate, bool isSocial,
                     QDate today = QDate::currentDate()) const;

    // A digest or UUID-like id, which file names carry shortened to its first 8 characters.
    static bool isHashLikeId(const QString &id);

    // The engine prints "NA" for a field it does not know: trimmed text, or nothing for an
    // empty text or exactly "NA".
    static std::optional<QString> nilIfNA(const QString &text);
};

// Counting and cutting text by user-perceived characters (extended grapheme clusters), so a
// cut never splits an accent from its letter or an emoji sequence in two.
namespace Graphemes {

qsizetype count(const QString &text);
// The first `count` user-perceived characters (the whole text when it is shorter).
QString prefix(const QString &text, qsizetype count);

} // namespace Graphemes
