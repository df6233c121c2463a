#pragma once

#include <QMutex>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

class QTcpServer;

// The download engine fetches pages, follows their redirects and reads the media addresses they
// name on its own; none of that passes through Corvantis's network code. So every engine run that
// is bound by the local-address refusal goes out through this proxy (engineEnvironment()), and so
// does every fetch of the application's own (WebGuard::send()): a plain HTTP proxy on 127.0.0.1
// that resolves each host it is asked for and turns away any that is, or resolves to, an address
// AddressAdmission refuses, before a single byte reaches it. It connects to the very address it
// vetted, so a name that resolves differently the second time gains nothing.
//
// Serves CONNECT (https, and http for the application's fetches) and absolute-form http requests
// (sent on with "Connection: close"); an absolute request of any other scheme (ftp, ...) is
// refused, so only http and https leave the machine. Each connection is relayed on the proxy's
// own thread. Owned by one download pipeline, probe or network manager; the destructor stops the
// thread and drops every open connection.
class EgressProxy final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EgressProxy)

public:
    explicit EgressProxy(QObject *parent = nullptr);
    ~EgressProxy() override;

    // "http://127.0.0.1:<port>", for the engine's "--proxy"; empty when the proxy could not listen.
    QString address() const;

    // The hosts turned away so far, normalised, in order and without repeats. Any thread.
    QStringList refusedHosts() const;

    // A proxy while local addresses are refused (always, outside tests that fetch from
    // 127.0.0.1); none while they are allowed, when the engine may go straight out.
    static std::shared_ptr<EgressProxy> whileRefusing();

    // The environment of an engine run: the application's own, without any proxy setting of the
    // user's (a "no_proxy" would let the engine past `proxy` for the names it lists), and with
    // `proxy` as the proxy of every scheme. The engine reads it for http, https and ftp alike (its
    // "--proxy" would cover only the first two), and so does the media processor it starts.
    // Without a proxy the run goes straight out. A proxy that could not listen sends the run to a
    // closed port, so it fails rather than go out unvetted.
    static QProcessEnvironment engineEnvironment(const EgressProxy *proxy);

    // Whether `name` is an environment variable that names a proxy or its exceptions.
    static bool isProxyVariable(const QString &name);

private:
    void noteRefused(const QString &host);

    QThread m_thread;
    QTcpServer *m_server = nullptr; // lives on m_thread
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QStringList m_refused;
};
