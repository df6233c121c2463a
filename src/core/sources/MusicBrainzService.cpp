/*
 * Runs recording searches against the music web service and delivers parsed tracks through
 * futures. A search reserves a slot on the calling thread, hops to the instance's thread, waits
 * there, and asks for a second permission just before the request goes out. The reply is checked
 * for failure, parsed into tracks sorted by score, and handed to the promise, or turned into the
 * future's exception. The two pacing records are process-wide and share one mutex, so separate
 * instances are held to the same rate.
 */
#include "core/sources/MusicBrainzService.h"

#include "core/base/Endpoints.h"
#include "core/base/WebGuard.h"
#include "core/sources/HttpAnswer.h"
#include "core/sources/WikidataService.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

// The UTF-8 bytes are kept as a member because what() returns a bare pointer, which must stay
// valid as long as the exception does.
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
    // For example, AC\DC "Live" becomes "AC\\DC Live": the inner quotes go, the backslash is
    // doubled, and the outer quotes are added last so they survive the removal.
    cleaned.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + cleaned + QLatin1Char('"');
}

std::optional<QString> text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// JSON numbers arrive as doubles. A fraction such as 3.5 or a value beyond int such as 3000000000
// gives none, because converting an out-of-range double to int is undefined.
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
        // One element that is not an object empties the whole list, so callers see either a
        // complete list or none.
        if (!element.isObject())
            return {};
        list.append(element.toObject());
    }
    return list;
}

// The id and title are dereferenced unchecked, so the caller must have made sure both are strings,
// as readRecordings does. Everything else may be missing and leaves an empty or default field.
MusicBrainzService::TrackResult readRecording(const QJsonObject &recording)
{
    MusicBrainzService::TrackResult track;
    track.id = *text(recording, "id");
    track.title = *text(recording, "title");
    QStringList names;
    for (const QJsonObject &credit : objects(recording.value(QLatin1String("artist-credit")))) {
        // The name as credited on the recording wins over the artist's own name; a credit with
        // neither is skipped.
        if (const auto name = text(credit, "name"))
            names.append(*name);
        else if (const auto artist = text(credit.value(QLatin1String("artist")).toObject(), "name"))
            names.append(*artist);
    }
    track.artist = names.join(QStringLiteral(", "));
    const QList<QJsonObject> releases = objects(recording.value(QLatin1String("releases")));
    const QJsonObject release = releases.isEmpty() ? QJsonObject() : releases.first();
    track.album = text(release, "title").value_or(QString());
    // The release's date stands in only when the recording has no first-release date string at
    // all; an empty string there counts as present.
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

MusicBrainzService *g_shared = nullptr;

// Registered only after g_shared is set, so the pointer is valid here. Waiting after quit() keeps
// the application's teardown from going on until the finished handler has deleted the network
// manager on the worker.
void stopSharedWorker()
{
    QThread *thread = g_shared->thread();
    thread->quit();
    thread->wait();
}

} // namespace

std::optional<QString> MusicBrainzService::TrackResult::formattedDuration() const
{
    if (!durationMs || *durationMs < 1)
        return std::nullopt;
    // Whole seconds are cut, not rounded: 215999 ms gives 3 minutes and 215 % 60 = 35 seconds, so
    // "3:35". A length under a second shows as "0:00".
    const int minutes = *durationMs / 60000;
    const int seconds = (*durationMs / 1000) % 60;
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

QString MusicBrainzService::TrackResult::subtitle() const
{
    QStringList parts;
    for (const QString *part : {&artist, &album, &year}) {
        if (!part->isEmpty())
            parts.append(*part);
    }
    if (const auto duration = formattedDuration())
        parts.append(*duration);
    return parts.join(QStringLiteral(" - "));
}

// Calls at 0, 200 and 300 ms wait 0, 800 and 1700 ms, taking the slots 0, 1000 and 2000. For the
// third, the last slot lies in the future, so the elapsed time is -700 and the wait grows beyond
// one interval.
std::chrono::milliseconds MusicBrainzService::Pacer::reserve(const QDateTime &now)
{
    std::chrono::milliseconds wait{0};
    if (m_lastSlot.isValid()) {
        const qint64 since = m_lastSlot.msecsTo(now);
        if (since < minimumInterval.count())
            wait = std::chrono::milliseconds(minimumInterval.count() - since);
    }
    m_lastSlot = now.addMSecs(wait.count());
    return wait;
}

namespace {

// Guards both g_slots and g_lastSent, which are touched from calling threads and from the
// instances' threads.
std::mutex g_paceMutex;
MusicBrainzService::Pacer g_slots; // the order of the calls
QDateTime g_lastSent;              // when a request really went out, in this process

// Takes the turn to send now, or says how long to wait for it: a call delayed on its way to the
// network must not bring the next one closer than the interval.
std::chrono::milliseconds takeSendTurn()
{
    const std::lock_guard lock(g_paceMutex);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (g_lastSent.isValid()) {
        const qint64 since = g_lastSent.msecsTo(now);
        if (since < MusicBrainzService::minimumInterval.count())
            return std::chrono::milliseconds(MusicBrainzService::minimumInterval.count() - since);
    }
    // Written only when the turn is granted. A caller told to wait holds no reservation and must
    // ask again.
    g_lastSent = now;
    return std::chrono::milliseconds(0);
}

} // namespace

std::chrono::milliseconds MusicBrainzService::throttle()
{
    const std::lock_guard lock(g_paceMutex);
    return g_slots.reserve(QDateTime::currentDateTimeUtc());
}

// The network manager is a child of the service, so the moveToThread() call in shared() carries it
// along to the worker.
MusicBrainzService::MusicBrainzService(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    m_network->setTransferTimeout(int(requestTimeout.count()));
}

MusicBrainzService &MusicBrainzService::shared()
{
    // Initialization of a local static runs once even when several threads make the first call
    // together, so only one worker is started.
    static MusicBrainzService *instance = [] {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("MusicBrainzService"));
        // Created without a parent, because Qt does not move an object that has one to another
        // thread.
        g_shared = new MusicBrainzService;
        g_shared->moveToThread(thread);
        // The network manager goes with the thread, on that thread.
        QObject::connect(thread, &QThread::finished, g_shared, [] { delete &g_shared->network(); },
                         Qt::DirectConnection);
        thread->start();
        // Ends the worker's event loop while the application object goes, so no thread outlives it.
        qAddPostRoutine(stopSharedWorker);
        return g_shared;
    }();
    return *instance;
}

// The query Blue Moon with the hint Live gives recording:"Blue Moon" AND (artist:"Live" OR
// release:"Live"), so the hint may name either the artist or the album.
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
        // A recording without a string id or title is left out instead of failing the whole
        // answer; this check is what readRecording relies on.
        if (text(recording, "id") && text(recording, "title"))
            tracks.append(readRecording(recording));
    }
    // The sort must be stable to keep the service's own order among equal scores.
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const TrackResult &a, const TrackResult &b) { return a.score > b.score; });
    return tracks;
}

QFuture<QList<MusicBrainzService::TrackResult>> MusicBrainzService::searchTracks(const QString &query,
                                                                                const QString &artistHint, int limit)
{
    // QPromise cannot be copied, so a shared pointer carries it through the queued call, the
    // timers and the reply handler. If the last copy goes before finish(), QPromise cancels the
    // future, so a caller is not left waiting.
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
    // The slot is taken at the call, so calls that overlap still leave a second between requests.
    const std::chrono::milliseconds wait = throttle();
    // Timers and the network manager must be used on the instance's thread. The call runs at once
    // when made from that thread and is queued to it otherwise.
    QMetaObject::invokeMethod(this, [this, url, promise, wait] {
        if (wait.count() > 0)
            QTimer::singleShot(wait, this, [this, url, promise] { send(url, promise); });
        else
            send(url, promise);
    });
    return future;
}

// Must run on the instance's thread. A request that does not get its turn schedules itself again
// for the remaining time, and repeats this until takeSendTurn() grants it; the promise stays open
// meanwhile.
void MusicBrainzService::send(const QUrl &url, const std::shared_ptr<QPromise<QList<TrackResult>>> &promise)
{
    if (const std::chrono::milliseconds wait = takeSendTurn(); wait.count() > 0) {
        QTimer::singleShot(wait, this, [this, url, promise] { send(url, promise); });
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, WikidataService::userAgent());
    QNetworkReply *reply = WebGuard::send(*m_network, request, WebGuard::lookupLimits);
    connect(reply, &QNetworkReply::finished, this, [reply, promise] {
        // The reply is still emitting its signal here, so its deletion is left to the event loop;
        // the body can still be read below.
        reply->deleteLater();
        try {
            // Tested before the body is parsed, so an error page is reported by its status and not
            // as broken JSON.
            if (const QString failure = HttpAnswer::failure(*reply); !failure.isEmpty())
                throw MusicBrainzError(failure);
            promise->addResult(readRecordings(reply->readAll()));
        } catch (const MusicBrainzError &error) {
            promise->setException(error);
        }
        // Reached after a result and after a MusicBrainzError alike; the future does not complete
        // without it.
        promise->finish();
    });
}
