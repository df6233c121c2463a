#pragma once

#include <QByteArray>
#include <QFuture>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// Confirms that a video id found in an outside file's name or metadata is a real video of the
// platform, by the title the platform's oEmbed endpoint gives for it, and judges whether that
// title belongs to the file. The batch adoption calls these one id at a time. The look-up runs on
// the thread `network` lives on and never blocks it; the rest is pure and runs on any thread.
namespace VideoTitleLookup {

// The oEmbed request has no limit of its own on the platform; here it gets one.
inline constexpr std::chrono::milliseconds oEmbedTimeout{std::chrono::seconds(60)};

// The id of the first "v=" or "youtu.be/" followed by 11 id characters in `address`, else empty.
QString videoIdInAddress(const QString &address);

// The watch page, "?v=" and the id; nothing for a text that is not 11 id characters.
std::optional<QUrl> watchPageURL(const QString &videoId);

// The oEmbed endpoint, "?url=", the watch page with "?v=" and the id, then "&format=json": the
// watch address goes into the query as it stands, unescaped. Nothing for a text that is not
// 11 id characters, so no outside text reaches the query.
std::optional<QUrl> oEmbedRequestURL(const QString &videoId);

// The "title" member of a JSON object body (an empty title included); nothing for a body that is
// not a JSON object or has no text "title".
std::optional<QString> parseOEmbedTitle(const QByteArray &body);

// The title the platform gives for the id: only a 200 answer is read. Nothing on any failure.
QFuture<std::optional<QString>> fetchYouTubeTitle(QNetworkAccessManager &network, const QString &videoId,
                                                  std::chrono::milliseconds timeout = oEmbedTimeout);

// The meaningful words of a text: lower case, cut at every character that is neither a letter,
// a mark nor a digit, at least 3 characters, not a stop word, not a number.
QSet<QString> tokens(const QString &text);

// Whether the file name (without its extension, bracketed parts, a parenthesised date, "_" and
// "-") and the title share at least one word.
bool isLikelyYouTubeMatch(const QString &filename, const QString &fetchedTitle);

} // namespace VideoTitleLookup
