#include "core/base/WebGuard.h"

#include "core/base/AddressAdmission.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace WebGuard {

namespace {

constexpr const char *stopProperty = "corvantisWebGuardStop";
constexpr const char *atProperty = "corvantisWebGuardAt";
constexpr const char *visitedProperty = "corvantisWebGuardVisited";

void stop(QNetworkReply *reply, Stop why)
{
    if (stopOf(reply) != Stop::None)
        return;
    reply->setProperty(stopProperty, int(why));
    reply->abort();
}

} // namespace

Stop vetRedirect(const QUrl &from, const QUrl &to)
{
    if (!to.isValid() || !AddressAdmission::isWebScheme(to.scheme()) || to.host().isEmpty())
        return Stop::RedirectRefused;
    if (from.scheme().toLower() == u"https" && to.scheme().toLower() == u"http")
        return Stop::Downgrade;
    const bool sameHost = AddressAdmission::normalisedHost(from.host())
                          == AddressAdmission::normalisedHost(to.host());
    if (!sameHost && AddressAdmission::check(to) != AddressAdmission::Verdict::Allowed)
        return Stop::RedirectRefused;
    return Stop::None;
}

void prepare(QNetworkRequest &request, int maxRedirects)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
}

void watch(QNetworkReply *reply, Limits limits)
{
    // The hop being asked about starts where the last allowed one led; the reply's own address
    // may already name the target by the time it asks.
    reply->setProperty(atProperty, reply->url());
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        const QUrl from = reply->property(atProperty).toUrl();
        const QUrl to = from.resolved(target);
        const Stop verdict = vetRedirect(from, to);
        if (verdict != Stop::None)
            return stop(reply, verdict);
        // A loop is cut at its first repeat: Qt's own count does not always end one with an error.
        QStringList visited = reply->property(visitedProperty).toStringList();
        visited.append(from.toString());
        if (visited.contains(to.toString()) || visited.size() > reply->request().maximumRedirectsAllowed())
            return stop(reply, Stop::RedirectRefused);
        reply->setProperty(visitedProperty, visited);
        reply->setProperty(atProperty, to);
        Q_EMIT reply->redirectAllowed();
    });
    // A declared length over the cap stops the answer at its headers: a body that arrives in one
    // piece would otherwise be whole, and the reply finished without an error, before its first
    // progress report.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, max = limits.maxBytes] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > max)
            stop(reply, Stop::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, max = limits.maxBytes](qint64 received, qint64 total) {
                         if (received > max || total > max)
                             stop(reply, Stop::TooLarge);
                     });
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] { stop(reply, Stop::TimedOut); });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(limits.totalTime);
}

Stop stopOf(const QNetworkReply *reply)
{
    const QVariant why = reply->property(stopProperty);
    return why.isValid() ? Stop(why.toInt()) : Stop::None;
}

} // namespace WebGuard
