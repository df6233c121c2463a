/*
 * Works out which address stands for each entry of a fixed table of web hosts. base() decides: an
 * override set in the process wins, then an entry in the environment variable, then the table's
 * built-in address. url(), segmentURL(), host() and isRepointed() go through it, so they follow a
 * changed override at their next call. The overrides are shared between threads and are touched
 * only under one mutex.
 */
#include "core/base/Endpoints.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <array>

namespace {

struct Row
{
    Endpoint endpoint;
    const char *name;
    const char *base;
};

constexpr std::array<Row, 15> kTable{{
    {Endpoint::CodeHostWeb, "codeHostWeb", "https://github.com"},
    {Endpoint::CodeHostApi, "codeHostApi", "https://api.github.com"},
    {Endpoint::CodeHostUserContent, "codeHostUserContent", "https://objects.githubusercontent.com"},
    {Endpoint::AppUpdateFeed, "appUpdateFeed", ""},
    {Endpoint::Wikidata, "wikidata", "https://www.wikidata.org"},
    {Endpoint::MusicBrainz, "musicBrainz", "https://musicbrainz.org"},
    {Endpoint::OEmbed, "oEmbed", "https://www.youtube.com/oembed"},
    {Endpoint::Connectivity, "connectivity", "https://www.gstatic.com/generate_204"},
    {Endpoint::PublishingApi, "publishingApi", "https://substack.com"},
    {Endpoint::StreamingService, "streamingService", "https://mux.com"},
    {Endpoint::StockAgency, "stockAgency", "https://www.gettyimages.com"},
    {Endpoint::FreePhotoSite, "freePhotoSite", "https://unsplash.com"},
    {Endpoint::WatchPage, "watchPage", "https://www.youtube.com/watch"},
    {Endpoint::VideoThumbnails, "videoThumbnails", "https://i.ytimg.com"},
    {Endpoint::SearchPage, "searchPage", "https://www.google.com/search"},
}};

QMutex &overridesMutex()
{
    static QMutex mutex;
    return mutex;
}

// The caller must hold overridesMutex() for as long as it uses the map or an iterator into it.
QHash<int, QUrl> &overrides()
{
    static QHash<int, QUrl> map;
    return map;
}

const Row &row(Endpoint endpoint)
{
    for (const Row &r : kTable)
        if (r.endpoint == endpoint)
            return r;
    return kTable.front();
}

QUrl fromEnvironment(Endpoint endpoint)
{
    const QString overrides = qEnvironmentVariable("CORVANTIS_ENDPOINTS");
    const QString wanted = QString::fromLatin1(row(endpoint).name);
    for (const QString &entry : overrides.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0 && entry.left(eq).trimmed() == wanted)
            return QUrl(entry.mid(eq + 1).trimmed());
    }
    return {};
}

} // namespace

namespace Endpoints {

QString name(Endpoint endpoint)
{
    return QString::fromLatin1(row(endpoint).name);
}

QUrl base(Endpoint endpoint)
{
    {
        QMutexLocker lock(&overridesMutex());
        const auto it = overrides().constFind(int(endpoint));
        if (it != overrides().cend())
            return *it;
    }
    // Read afresh on each call that finds no override, after the lock is released; an entry that
    // is missing, empty or invalid falls through to the table.
    const QUrl env = fromEnvironment(endpoint);
    if (env.isValid() && !env.isEmpty())
        return env;
    return QUrl(QString::fromLatin1(row(endpoint).base));
}

QUrl url(Endpoint endpoint, const QString &path)
{
    QUrl u = base(endpoint);
    QString p = u.path();
    if (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    // The base's final slash is gone by now, so `path` has to bring its own leading one.
    u.setPath(p + path);
    return u;
}

std::optional<QUrl> segmentURL(Endpoint endpoint, const QString &before, const QString &segment,
                               const QString &after)
{
    if (segment.isEmpty() || segment == u"." || segment == u"..")
        return std::nullopt;
    QUrl u = base(endpoint);
    QString path = u.path(QUrl::FullyEncoded);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The tolerant mode keeps the escapes: "a/b" comes in as "a%2Fb" and stays one segment, where
    // the default mode would escape the percent sign again.
    u.setPath(path + before + QString::fromLatin1(QUrl::toPercentEncoding(segment)) + after,
              QUrl::TolerantMode);
    u.setQuery(QString());
    u.setFragment(QString());
    if (!u.isValid())
        return std::nullopt;
    return u;
}

QString host(Endpoint endpoint)
{
    return base(endpoint).host().toLower();
}

bool isRepointed(const QUrl &url)
{
    const QString wantedHost = url.host().toLower();
    if (wantedHost.isEmpty())
        return false;
    for (const Row &r : kTable) {
        const QUrl chosen = base(r.endpoint);
        const QUrl builtIn(QString::fromLatin1(r.base));
        if (chosen != builtIn && chosen.host().toLower() == wantedHost
            && chosen.port(chosen.scheme() == u"https" ? 443 : 80) == url.port(url.scheme() == u"https" ? 443 : 80))
            return true;
    }
    return false;
}

void setOverride(Endpoint endpoint, const QUrl &baseUrl)
{
    QMutexLocker lock(&overridesMutex());
    overrides().insert(int(endpoint), baseUrl);
}

void clearOverrides()
{
    QMutexLocker lock(&overridesMutex());
    overrides().clear();
}

} // namespace Endpoints
