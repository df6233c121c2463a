#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkReply;
class QNetworkRequest;

// The limits every request made on a page's behalf keeps: each redirect is vetted before it is
// followed, the answer may not outgrow a size cap, and the whole exchange, redirects included,
// has a time limit (a server that drips a byte a second never trips Qt's silence limit).
// Free functions; the watch lives on the reply and acts on the reply's thread.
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
};

// Whether a hop from `from` to `to` may be followed: http or https only, never from https down
// to http, and never to an address the local-address refusal turns away, unless it stays on the
// host the request already talks to (a look-up pointed at a local server by its settings).
Stop vetRedirect(const QUrl &from, const QUrl &to);

// Makes the request ask before following any redirect, as watch() needs.
void prepare(QNetworkRequest &request, int maxRedirects = 10);

// Watches a reply made from a prepare()d request: allows only the redirects vetRedirect()
// allows, and aborts it when its body passes `limits.maxBytes` or `limits.totalTime` runs out.
void watch(QNetworkReply *reply, Limits limits);

// Why watch() stopped the reply; None while it runs and when it ended by itself.
Stop stopOf(const QNetworkReply *reply);

} // namespace WebGuard
