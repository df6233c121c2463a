#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QException>
#include <QFuture>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPromise>
#include <QString>

#include <chrono>
#include <memory>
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

// The music database's recording search, used by the original-source editor (through shared())
// and the music-tag sheet (its own instance). Requests time out after 20 seconds without
// progress, and every instance in the process shares one pace of one request a second: the
// service refuses clients that ask faster. Nothing is cached: the same search twice sends two
// requests.
//
// shared() lives on a worker thread of its own, created on first use and kept until the process
// ends; another instance lives on the thread that made it, which must run an event loop, and is
// owned by its user. Calls may come from any thread; futures finish on the instance's thread, so
// callers continue on their own context.
class MusicBrainzService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MusicBrainzService)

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

        // "m:ss" (minutes not wrapped into hours); none for a missing or non-positive length.
        std::optional<QString> formattedDuration() const;
        // Artist, album, year and duration, those present, joined with " - ".
        QString subtitle() const;
    };

    // Slots of one request a second: each reservation takes the later of `now` and the slot
    // before plus the interval, so overlapping callers queue instead of measuring from the same
    // moment. Not thread-safe by itself.
    class Pacer
    {
    public:
        // How long a request made at `now` must wait for its slot.
        std::chrono::milliseconds reserve(const QDateTime &now);

    private:
        QDateTime m_lastSlot; // null: the distant past
    };

    static constexpr std::chrono::milliseconds requestTimeout{20000};
    static constexpr std::chrono::milliseconds minimumInterval{1000};

    explicit MusicBrainzService(QObject *parent = nullptr);

    static MusicBrainzService &shared();

    QNetworkAccessManager &network() { return *m_network; }

    // Recordings whose title matches `query`, narrowed to those whose artist or a release matches
    // `artistHint` when it is not blank; at most `limit` asked for, best score first (equal scores
    // in the answer's order). A query of blanks and line breaks gives an empty list without a
    // request. Fails with MusicBrainzError when the request, its status or the reading of the
    // answer fails.
    QFuture<QList<TrackResult>> searchTracks(const QString &query, const QString &artistHint, int limit);

    // The search expression: the title as a quoted recording phrase, and for a hint that is not
    // blank AND the hint as a quoted artist or release phrase. Quotes are dropped from both and
    // a backslash is written doubled, so the text stays inside its phrase.
    static QString searchExpression(const QString &query, const QString &artistHint);
    // The recordings of an answer, sorted; an answer without a "recordings" array gives none.
    // Throws MusicBrainzError for a body that is not JSON.
    static QList<TrackResult> readRecordings(const QByteArray &body);

    // Reserves the next request slot of the process and says how long to wait for it.
    static std::chrono::milliseconds throttle();

private:
    void send(const QUrl &url, const std::shared_ptr<QPromise<QList<TrackResult>>> &promise);

    QNetworkAccessManager *m_network;
};
