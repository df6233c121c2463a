#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

class QTcpServer;

// The download engine fetches pages, follows their redirects and reads the media addresses they
// name on its own; none of that passes through Corvantis's network code. So every engine run that
// is bound by the local-address refusal is given this proxy ("--proxy"): a plain HTTP proxy on
// 127.0.0.1 that resolves each host the engine asks for and turns away any that is, or resolves
// to, a loopback, private, link-local or unique-local address (AddressAdmission's rule), before a
// single byte reaches it. It connects to the very address it vetted, so a name that resolves
// differently the second time gains nothing.
//
// Serves CONNECT (https) and absolute-form requests (http, sent on with "Connection: close"), each
// connection relayed on the proxy's own thread. Owned by one download pipeline or probe; the
// destructor stops the thread and drops every open connection.
class EgressProxy final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EgressProxy)

public:
    EgressProxy();
    ~EgressProxy() override;

    // "http://127.0.0.1:<port>", for the engine's "--proxy"; empty when the proxy could not listen.
    QString address() const;

    // The hosts turned away so far, normalised, in order and without repeats. Any thread.
    QStringList refusedHosts() const;

    // A proxy while local addresses are refused (always, outside tests that fetch from
    // 127.0.0.1); none while they are allowed, when the engine may go straight out.
    static std::shared_ptr<EgressProxy> whileRefusing();

    // The engine options that send a run through `proxy`: "--proxy" and its address. Nothing
    // without a proxy. A proxy that could not listen sends the run to a closed port, so it fails
    // rather than go out unvetted.
    static QStringList engineOptions(const EgressProxy *proxy);

private:
    void noteRefused(const QString &host);

    QThread m_thread;
    QTcpServer *m_server = nullptr; // lives on m_thread
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QStringList m_refused;
};
