#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Every web host Corvantis talks to, in one table. Tests point an entry at a server on 127.0.0.1
// through the environment variable CORVANTIS_ENDPOINTS ("name=url;name=url") or setOverride().
enum class Endpoint {
    CodeHostWeb,         // release downloads of the tools
    CodeHostApi,         // release metadata of the tools
    CodeHostUserContent, // the download host releases redirect to (a host suffix)
    AppUpdateFeed,       // the application's update feed
    Wikidata,            // MediaWiki API
    MusicBrainz,         // web service
    OEmbed,              // the video platform's oEmbed endpoint
    Connectivity,        // answers HTTP 204 when the network works
    PublishingApi,       // the publishing platform's post and video API
    StreamingService,    // the video-streaming service's domain; its streaming hosts lie below it
    StockAgency,         // the stock agency's public site: asset pages under "/detail/"
    FreePhotoSite,       // the free-photo site: photo pages under "/photos/"
    WatchPage,           // the video platform's watch page; "?v=" and the id follow it
    VideoThumbnails,     // the video platform's preview images: "/vi/<id>/mqdefault.jpg"
    SearchPage,          // a web search engine's results page; "?q=" and the words follow it
};

namespace Endpoints {

// The entry's name as written in CORVANTIS_ENDPOINTS ("codeHostWeb", "wikidata", ...).
QString name(Endpoint endpoint);
// The base address: scheme, host, port and any fixed path prefix, without a trailing slash.
QUrl base(Endpoint endpoint);
// base() with a path appended ("/repos/x/releases/latest").
QUrl url(Endpoint endpoint, const QString &path);
// base() with `before`, then `segment` escaped into one path segment, then `after` appended, and
// no query or fragment. Text from outside (a file name, an id from a page) can then never reach
// another path of the host: a segment that cannot be one (empty, "." or "..") gives nothing.
std::optional<QUrl> segmentURL(Endpoint endpoint, const QString &before, const QString &segment,
                               const QString &after = {});
// Lower-case host of base().
QString host(Endpoint endpoint);

// Whether `url` names the host and port of an entry that CORVANTIS_ENDPOINTS or setOverride()
// pointed away from its built-in address: a server the user (or a test) chose, not a page.
bool isRepointed(const QUrl &url);

void setOverride(Endpoint endpoint, const QUrl &base);
void clearOverrides();

} // namespace Endpoints
