#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QException>
#include <QFuture>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// A music-database search that brought back no usable answer: the transfer failed (no network,
// the 20-second limit, an HTTP error status) or the body was not JSON. It travels through the
// service's futures; callers show their own wording, the message is for logs.
class MusicBrainzError : public QException
{
public:
    explicit MusicBrainzError(const QString &message);

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

    void raise() const override { throw *this; }
    MusicBrainzError *clone() const override { return new MusicBrainzError(*this); }

private:
    QString m_message;
    QByteArray m_what;
};

// The music database's recording search. Each instance keeps its own network access (requests
// time out after 20 seconds) and paces its own requests to one a second, so a sheet that makes
// one is not slowed by another. Nothing is cached: the same search twice sends two requests.
//
// Lives on the thread that made it (the GUI thread for the music-tag sheet), which must run an
// event loop; owned by its user. Its futures finish on that thread.
class MusicBrainzService : public QObject
{
    Q_OBJECT

public:
    struct TrackResult
    {
        QString id;
        QString title;
        QString artist; // the credited names joined with ", "
        QString album;  // the first listed release's title
        QString year;   // up to four digits of the first release date
        QString label;  // the first label of the first listed release
        int score = 0;
        std::optional<int> durationMs;
    };

    static constexpr std::chrono::milliseconds requestTimeout{20000};
    static constexpr std::chrono::milliseconds minimumInterval{1000};

    explicit MusicBrainzService(QObject *parent = nullptr);

    QNetworkAccessManager &network() { return m_network; }

    // Recordings whose title matches `query`, narrowed to those whose artist or a release matches
    // `artistHint` when it is not blank; at most `limit` asked for, best score first (equal scores
    // in the answer's order). A query of blanks and line breaks gives an empty list without a
    // request. Fails with MusicBrainzError when the request or the reading of the answer fails.
    QFuture<QList<TrackResult>> searchTracks(const QString &query, const QString &artistHint, int limit);

    // The search expression: the title as a quoted recording phrase, and for a hint that is not
    // blank AND the hint as a quoted artist or release phrase. Quotes are dropped from both and
    // a backslash is written doubled, so the text stays inside its phrase.
    static QString searchExpression(const QString &query, const QString &artistHint);
    // The recordings of an answer, sorted; an answer without a "recordings" array gives none.
    // Throws MusicBrainzError for a body that is not JSON.
    static QList<TrackResult> readRecordings(const QByteArray &body);

    // How long the next request must wait to keep one request a second, measured at `now`; the
    // request is counted as sent at now plus that wait.
    std::chrono::milliseconds reserveRequest(const QDateTime &now = QDateTime::currentDateTimeUtc());

private:
    QNetworkAccessManager m_network;
    QDateTime m_lastRequest; // null: the distant past
};
