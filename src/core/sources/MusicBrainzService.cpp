#include "MusicBrainzService.h"

#include "WikidataService.h"
#include "base/Endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

MusicBrainzError::MusicBrainzError(const QString &message)
    : m_message(message)
    , m_what(message.toUtf8())
{
}

namespace {

// Inside a quoted phrase of the search syntax only a quote or a backslash can end or bend it.
QString phraseText(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char('"'));
    cleaned.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + cleaned + QLatin1Char('"');
}

std::optional<QString> text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<int> integer(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

QList<QJsonObject> objects(const QJsonValue &value)
{
    QList<QJsonObject> list;
    if (!value.isArray())
        return list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            return {};
        list.append(element.toObject());
    }
    return list;
}

MusicBrainzService::TrackResult readRecording(const QJsonObject &recording)
{
    MusicBrainzService::TrackResult track;
    track.id = *text(recording, "id");
    track.title = *text(recording, "title");
    QStringList names;
    for (const QJsonObject &credit : objects(recording.value(QLatin1String("artist-credit")))) {
        if (const auto name = text(credit, "name"))
            names.append(*name);
        else if (const auto artist = text(credit.value(QLatin1String("artist")).toObject(), "name"))
            names.append(*artist);
    }
    track.artist = names.join(QStringLiteral(", "));
    const QList<QJsonObject> releases = objects(recording.value(QLatin1String("releases")));
    const QJsonObject release = releases.isEmpty() ? QJsonObject() : releases.first();
    track.album = text(release, "title").value_or(QString());
    const QString date = text(recording, "first-release-date").value_or(text(release, "date").value_or(QString()));
    const QString year = date.left(4);
    if (std::all_of(year.cbegin(), year.cend(), [](QChar c) { return c.isDigit(); }))
        track.year = year;
    const QList<QJsonObject> labels = objects(release.value(QLatin1String("label-info")));
    if (!labels.isEmpty())
        track.label = text(labels.first().value(QLatin1String("label")).toObject(), "name").value_or(QString());
    track.score = integer(recording, "score").value_or(0);
    track.durationMs = integer(recording, "length");
    return track;
}

} // namespace

MusicBrainzService::MusicBrainzService(QObject *parent)
    : QObject(parent)
{
    m_network.setTransferTimeout(int(requestTimeout.count()));
}

std::chrono::milliseconds MusicBrainzService::reserveRequest(const QDateTime &now)
{
    std::chrono::milliseconds wait{0};
    if (m_lastRequest.isValid()) {
        const qint64 since = m_lastRequest.msecsTo(now);
        if (since < minimumInterval.count())
            wait = std::chrono::milliseconds(minimumInterval.count() - since);
    }
    m_lastRequest = now.addMSecs(wait.count());
    return wait;
}

QString MusicBrainzService::searchExpression(const QString &query, const QString &artistHint)
{
    QString expression = QStringLiteral("recording:") + phraseText(query.trimmed());
    const QString hint = artistHint.trimmed();
    if (!hint.isEmpty())
        expression += QStringLiteral(" AND (artist:") + phraseText(hint) + QStringLiteral(" OR release:")
                      + phraseText(hint) + QLatin1Char(')');
    return expression;
}

QList<MusicBrainzService::TrackResult> MusicBrainzService::readRecordings(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw MusicBrainzError(QStringLiteral("answer is not JSON: ") + error.errorString());
    QList<TrackResult> tracks;
    for (const QJsonObject &recording : objects(document.object().value(QLatin1String("recordings")))) {
        if (text(recording, "id") && text(recording, "title"))
            tracks.append(readRecording(recording));
    }
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const TrackResult &a, const TrackResult &b) { return a.score > b.score; });
    return tracks;
}

QFuture<QList<MusicBrainzService::TrackResult>> MusicBrainzService::searchTracks(const QString &query,
                                                                                const QString &artistHint, int limit)
{
    auto promise = std::make_shared<QPromise<QList<TrackResult>>>();
    promise->start();
    QFuture<QList<TrackResult>> future = promise->future();
    if (query.trimmed().isEmpty()) {
        promise->addResult(QList<TrackResult>{});
        promise->finish();
        return future;
    }
    // Every value is escaped whole, so a "+" or "&" in a title reaches the service as typed.
    QUrl url = Endpoints::url(Endpoint::MusicBrainz, QStringLiteral("/ws/2/recording"));
    const auto item = [](const char *name, const QString &value) {
        return QLatin1String(name) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    url.setQuery(item("query", searchExpression(query, artistHint)) + QLatin1Char('&')
                     + item("fmt", QStringLiteral("json")) + QLatin1Char('&')
                     + item("limit", QString::number(limit)),
                 QUrl::StrictMode);
    const auto send = [this, url, promise] {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, WikidataService::userAgent());
        QNetworkReply *reply = m_network.get(request);
        connect(reply, &QNetworkReply::finished, this, [reply, promise] {
            reply->deleteLater();
            try {
                if (reply->error() != QNetworkReply::NoError)
                    throw MusicBrainzError(reply->errorString());
                promise->addResult(readRecordings(reply->readAll()));
            } catch (const MusicBrainzError &error) {
                promise->setException(error);
            }
            promise->finish();
        });
    };
    const std::chrono::milliseconds wait = reserveRequest();
    if (wait.count() > 0)
        QTimer::singleShot(wait, this, send);
    else
        send();
    return future;
}
