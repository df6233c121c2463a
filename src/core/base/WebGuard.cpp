#include "core/base/WebGuard.h"

#include "core/base/AddressAdmission.h"
#include "core/base/EgressProxy.h"
#include "core/base/Endpoints.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace WebGuard {

namespace {

constexpr const char *stopProperty = "corvantisWebGuardStop";
constexpr const char *atProperty = "corvantisWebGuardAt";
constexpr const char *visitedProperty = "corvantisWebGuardVisited";

bool note(QNetworkReply *reply, Stop why)
{
    if (stopOf(reply) != Stop::None)
        return false;
    reply->setProperty(stopProperty, int(why));
    return true;
}

void stop(QNetworkReply *reply, Stop why)
{
    if (note(reply, why))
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

namespace {

// Decides for each request of one manager: straight out while local addresses are allowed, or to
// a server the user pointed an endpoint at; through the manager's egress proxy otherwise (made
// on first use, a child of the manager, on the manager's thread where Qt asks).
class EgressRoute final : public QNetworkProxyFactory
{
public:
    explicit EgressRoute(QNetworkAccessManager &manager) : m_manager(&manager) {}

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (AddressAdmission::localAddressesAllowed() || Endpoints::isRepointed(query.url()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        if (!m_proxy)
            m_proxy = new EgressProxy(m_manager);
        // A proxy that could not listen sends the request to a closed port: it fails rather
        // than go out unvetted.
        const QUrl address(m_proxy->address().isEmpty() ? QStringLiteral("http://127.0.0.1:9") : m_proxy->address());
        QNetworkProxy egress(QNetworkProxy::HttpProxy, address.host(), quint16(address.port()));
        // Plain http asks for a tunnel too, so every request names its host to the proxy in a
        // CONNECT that the proxy vets; the proxy resolves the name itself.
        egress.setCapabilities(QNetworkProxy::TunnelingCapability | QNetworkProxy::HostNameLookupCapability);
        return {egress};
    }

private:
    QNetworkAccessManager *m_manager;
    QPointer<EgressProxy> m_proxy;
};

} // namespace

void route(QNetworkAccessManager &manager)
{
    if (!dynamic_cast<EgressRoute *>(manager.proxyFactory()))
        manager.setProxyFactory(new EgressRoute(manager));
}

QNetworkReply *send(QNetworkAccessManager &manager, QNetworkRequest request, Limits limits, Verb verb)
{
    prepare(request);
    route(manager);
    QNetworkReply *reply = verb == Verb::Head ? manager.head(request) : manager.get(request);
    watch(reply, limits);
    return reply;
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
    limit(reply, limits);
}

void limit(QNetworkReply *reply, Limits limits)
{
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
    // Progress reports come at most every 150 ms: a fast answer can arrive whole in between.
    // What waits unread is never more than what was received, so it is checked as it comes.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, max = limits.maxBytes] {
        if (reply->bytesAvailable() > max)
            stop(reply, Stop::TooLarge);
    });
    // The egress proxy answers a refused host with 403, which Qt reports as one of its proxy
    // errors (an unknown host and a refused connection come as Qt's own, from 404 and 503): no
    // other proxy is ever set, so a proxy error is the refusal.
    QObject::connect(reply, &QNetworkReply::errorOccurred, reply, [reply](QNetworkReply::NetworkError error) {
        if (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError)
            note(reply, Stop::AddressRefused);
    });
    // Qt's word for the proxy's 403 varies with where the tunnel failed: the proxy's own list of
    // the hosts it refused decides.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        if (reply->error() == QNetworkReply::NoError || stopOf(reply) != Stop::None || !reply->manager())
            return;
        const auto *proxy = reply->manager()->findChild<EgressProxy *>(QString(), Qt::FindDirectChildrenOnly);
        if (proxy && proxy->refusedHosts().contains(AddressAdmission::normalisedHost(reply->url().host())))
            note(reply, Stop::AddressRefused);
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
