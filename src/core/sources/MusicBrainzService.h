#pragma once

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// The music database's recording search. Each instance keeps its own network access (requests
// time out after 20 seconds) and paces its own requests to one a second, so a sheet that makes
// one is not slowed by another. Its least form holds the pacing and the result record; the
// search itself comes with the music-tag sheet's search field.
//
// Lives on the thread that made it (the GUI thread for the music-tag sheet); owned by its user.
class MusicBrainzService : public QObject
{
    Q_OBJECT

public:
    struct TrackResult
    {
        QString id;
        QString title;
        QString artist;
        QString album;
        QString year;
        QString label;
        int score = 0;
        std::optional<int> durationMs;
    };

    static constexpr std::chrono::milliseconds requestTimeout{20000};
    static constexpr std::chrono::milliseconds minimumInterval{1000};

    explicit MusicBrainzService(QObject *parent = nullptr);

    QNetworkAccessManager &network() { return m_network; }

    // How long the next request must wait to keep one request a second, measured at `now`; the
    // request is counted as sent at now plus that wait.
    std::chrono::milliseconds reserveRequest(const QDateTime &now = QDateTime::currentDateTimeUtc());

private:
    QNetworkAccessManager m_network;
    QDateTime m_lastRequest; // null: the distant past
};
