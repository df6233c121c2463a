#pragma once

#include <QByteArray>
#include <QFuture>
#include <QNetworkReply>
#include <QMutex>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// What one GET through the vetted session brought back: either a response (any HTTP status, with
// its body) or a transfer failure (no response, a refused redirect, a connection cut mid-body).
struct FetchResult
{
    QByteArray body;
    int status = 0; // the HTTP status of the response; 0 after a transfer failure
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText; // non-empty exactly when the transfer failed

    bool transferFailed() const { return !errorText.isEmpty(); }
    // The failures that mean "no network here": Linux reports a missing network as an unknown
    // host or a refused connection.
    bool isOffline() const;
};

// Where a redirect of a tool or release download may lead: "https" only, and only to the code
// host's web host, its user-content download host or a sub-host of the user-content domain.
namespace RedirectRule {

struct Allowlist
{
    QSet<QString> hosts; // lower case
    QString suffix;      // starts with "."; empty for none
};

// Built from the Endpoints table on every call, so a test's overrides apply at once.
Allowlist standard();
bool allows(const QUrl &target, const Allowlist &allowlist);

} // namespace RedirectRule

// The one network session for downloads of the tools and their release metadata. It lives on the
// GUI thread; get() may be called from any thread and never blocks.
class VettedDownloadSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VettedDownloadSession)

public:
    static VettedDownloadSession &shared();

    // A plain GET, the whole body held in memory. The future always finishes with a result.
    QFuture<FetchResult> get(const QUrl &url);

    // Replaces the TLS configuration of later requests; tests trust their local certificate here
    // and nowhere else. An empty optional restores the system default.
    void setSslConfiguration(const std::optional<QSslConfiguration> &configuration);

private:
    VettedDownloadSession();
    QNetworkAccessManager *manager();
    void start(const QUrl &url, const std::shared_ptr<QPromise<FetchResult>> &promise);

    QNetworkAccessManager *m_manager = nullptr;
    QMutex m_sslMutex;
    std::optional<QSslConfiguration> m_ssl;
};
