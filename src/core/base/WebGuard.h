#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The limits every request of the application's own keeps: it goes out through the egress proxy
// (which resolves its host, refuses a local or private address and connects to the address it
// checked, as it does for the engine), each redirect is vetted before it is followed, the answer
// may not outgrow a size cap, counted on the bytes received, and the whole exchange, redirects
// included, has a time limit (a server that drips a byte a second never trips Qt's silence
// limit). Free functions; the watch lives on the reply and acts on the reply's thread.
namespace WebGuard {

struct Limits
{
    qint64 maxBytes = 0;
    std::chrono::milliseconds totalTime{0};
};

// What the web look-ups read (JSON answers, a stock or watch page): far above any real answer,
// far below what would strain memory.
inline constexpr Limits lookupLimits{16 * 1024 * 1024, std::chrono::seconds(45)};

// Why the guard stopped a reply.
enum class Stop {
    None,
    RedirectRefused, // to another scheme than http or https, to a local or private address, or
                     // one hop more than the request allows (a loop)
    Downgrade,       // from https down to http
    TooLarge,
    TimedOut,
    AddressRefused, // the host, or what its name resolves to, is a refused address
};

// Image downloads: far above any real picture, far below what would strain memory.
inline constexpr Limits imageLimits{64 * 1024 * 1024, std::chrono::minutes(5)};
// Tool downloads and their release metadata: the media processor's archive is the largest.
inline constexpr Limits toolLimits{512 * 1024 * 1024, std::chrono::minutes(30)};

enum class Verb { Get, Head };

// The one way the application fetches: prepare()s the request, route()s the manager, sends it
// and watch()es the reply with `limits`.
QNetworkReply *send(QNetworkAccessManager &manager, QNetworkRequest request, Limits limits,
                    Verb verb = Verb::Get);

// While local addresses are refused (always, outside tests that fetch from 127.0.0.1) the
// manager's requests go through an egress proxy of its own (a child of the manager), but for a
// server the user pointed an endpoint at (Endpoints::isRepointed()); while they are allowed,
// straight out. Never through a proxy of the user's environment.
void route(QNetworkAccessManager &manager);

// Whether a hop from `from` to `to` may be followed: http or https only, never from https down
// to http, and never to an address the local-address refusal turns away, unless it stays on the
// host the request already talks to (a look-up pointed at a local server by its settings).
Stop vetRedirect(const QUrl &from, const QUrl &to);

// Makes the request ask before following any redirect, as watch() needs.
void prepare(QNetworkRequest &request, int maxRedirects = 10);

// Watches a reply made from a prepare()d request: allows only the redirects vetRedirect()
// allows, and aborts it when its body passes `limits.maxBytes` or `limits.totalTime` runs out.
void watch(QNetworkReply *reply, Limits limits);

// The part of watch() that needs no say in redirects (for a caller with stricter rules of its
// own): the size cap, the time limit and the note of a refused address.
void limit(QNetworkReply *reply, Limits limits);

// Why watch() stopped the reply; None while it runs and when it ended by itself.
Stop stopOf(const QNetworkReply *reply);

} // namespace WebGuard
