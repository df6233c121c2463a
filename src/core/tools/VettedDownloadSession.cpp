#include "core/tools/VettedDownloadSession.h"

#include "core/base/Endpoints.h"
#include "core/base/WebGuard.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QMutexLocker>
#include <QPromise>

#include <memory>

namespace {

// URLSession's default idle limit; Qt has none unless asked.
constexpr int kTransferTimeoutMs = 60 * 1000;

// The user-content domain is the download host without its first label
// ("objects.example-content.com" gives ".example-content.com"); an address or a two-label host
// stands for itself only.
QString userContentSuffix(const QString &downloadHost)
{
    if (downloadHost.isEmpty() || !QHostAddress(downloadHost).isNull())
        return {};
    const QStringList labels = downloadHost.split(QLatin1Char('.'));
    if (labels.size() < 3)
        return {};
    return QLatin1Char('.') + labels.mid(1).join(QLatin1Char('.'));
}

bool isNetworkLayerError(QNetworkReply::NetworkError error)
{
    // Qt numbers network and proxy errors below 200; content, protocol and server errors above
    // come with an HTTP response, which the callers judge by its status.
    return error != QNetworkReply::NoError && int(error) < 200;
}

} // namespace

bool FetchResult::isOffline() const
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return transferFailed();
    default:
        return false;
    }
}

namespace RedirectRule {

Allowlist standard()
{
    Allowlist list;
    list.hosts.insert(Endpoints::host(Endpoint::CodeHostWeb));
    const QString downloadHost = Endpoints::host(Endpoint::CodeHostUserContent);
    list.hosts.insert(downloadHost);
    list.hosts.remove(QString());
    list.suffix = userContentSuffix(downloadHost);
    return list;
}

bool allows(const QUrl &target, const Allowlist &allowlist)
{
    if (!target.isValid() || target.scheme() != QLatin1String("https"))
        return false;
    const QString host = target.host().toLower();
    if (host.isEmpty())
        return false;
    if (allowlist.hosts.contains(host))
        return true;
    return !allowlist.suffix.isEmpty() && host.endsWith(allowlist.suffix);
}

} // namespace RedirectRule

VettedDownloadSession &VettedDownloadSession::shared()
{
    static VettedDownloadSession *instance = new VettedDownloadSession;
    return *instance;
}

VettedDownloadSession::VettedDownloadSession()
{
    if (auto *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

QNetworkAccessManager *VettedDownloadSession::manager()
{
    // Made on first use, on the session's own thread, whichever thread asked for the session.
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        m_manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        m_manager->setTransferTimeout(kTransferTimeoutMs);
    }
    return m_manager;
}

void VettedDownloadSession::setSslConfiguration(const std::optional<QSslConfiguration> &configuration)
{
    {
        QMutexLocker lock(&m_sslMutex);
        m_ssl = configuration;
    }
    // Qt keeps its connections by host and port: one made under the old trust would carry a later
    // request to the same server under it. Dropped on the session's thread, before any request
    // asked for after this call starts there.
    QMetaObject::invokeMethod(this, [this] {
        if (m_manager)
            m_manager->clearConnectionCache();
    });
}

QFuture<FetchResult> VettedDownloadSession::get(const QUrl &url)
{
    auto promise = std::make_shared<QPromise<FetchResult>>();
    promise->start();
    QFuture<FetchResult> future = promise->future();
    // The manager belongs to the GUI thread; a call from elsewhere is carried over to it.
    QMetaObject::invokeMethod(this, [this, url, promise] { start(url, promise); });
    return future;
}

void VettedDownloadSession::start(const QUrl &url, const std::shared_ptr<QPromise<FetchResult>> &promise)
{
    QNetworkRequest request(url);
    // The code host's API turns away requests that carry no user agent.
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Corvantis/%1").arg(QStringLiteral(CORVANTIS_VERSION)));
    {
        QMutexLocker lock(&m_sslMutex);
        if (m_ssl)
            request.setSslConfiguration(*m_ssl);
    }
    // Through the egress proxy like every fetch of the application's, and bounded as they are; the
    // redirects keep this session's stricter rule.
    WebGuard::route(*manager());
    QNetworkReply *reply = manager()->get(request);
    WebGuard::limit(reply, WebGuard::toolLimits);

    auto refusedTarget = std::make_shared<QUrl>();
    connect(reply, &QNetworkReply::redirected, reply, [reply, refusedTarget](const QUrl &target) {
        if (RedirectRule::allows(target, RedirectRule::standard())) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        *refusedTarget = target;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, promise, refusedTarget] {
        FetchResult result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!refusedTarget->isEmpty()) {
            result.error = QNetworkReply::OperationCanceledError;
            result.errorText = QStringLiteral("Refused a redirect to %1 -- not an allowed download host")
                                   .arg(refusedTarget->adjusted(QUrl::RemovePath | QUrl::RemoveQuery
                                                                | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                                            .toString());
        } else if (const WebGuard::Stop stop = WebGuard::stopOf(reply); stop != WebGuard::Stop::None) {
            result.error = QNetworkReply::OperationCanceledError;
            result.errorText = stop == WebGuard::Stop::TooLarge  ? QStringLiteral("The download is larger than any tool")
                               : stop == WebGuard::Stop::TimedOut ? QStringLiteral("The download did not finish in time")
                                                                  : QStringLiteral("Refused a local or private address");
        } else if (isNetworkLayerError(reply->error()) || !status.isValid()) {
            result.error = reply->error() == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError
                                                                    : reply->error();
            result.errorText = reply->errorString();
        } else {
            result.status = status.toInt();
            result.body = reply->readAll();
        }
        promise->addResult(result);
        promise->finish();
        reply->deleteLater();
    });
}
