/*
 * Runs a loopback HTTP proxy on a thread of its own and keeps the list of hosts it turned away.
 * The constructor blocks until the server has tried to listen, so the port is settled before
 * address() or engineOptions() reads it. Connections report refusals on the proxy's thread while
 * refusedHosts() may run on another, so both sides take the mutex.
 */
#include "core/download/EgressProxy.h"

#include "core/download/EgressProxyConnection.h"

#include "core/base/AddressAdmission.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>

EgressProxy::EgressProxy()
{
    m_thread.setObjectName(QStringLiteral("EgressProxy"));
    m_thread.start();
    auto *server = new QTcpServer;
    // Moved before it listens, so that its socket notifiers and its connections belong to the
    // proxy's thread.
    server->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        server,
        [this, server] {
            connect(server, &QTcpServer::newConnection, server, [this, server] {
                while (QTcpSocket *client = server->nextPendingConnection())
                    new EgressProxyConnection(client, [this](const QString &host) { noteRefused(host); },
                                              server);
            });
            if (server->listen(QHostAddress::LocalHost))
                m_port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    m_server = server;
}

EgressProxy::~EgressProxy()
{
    // The server and its connections belong to the thread: they go there, before it stops.
    QMetaObject::invokeMethod(m_server, [server = m_server] { delete server; },
                              Qt::BlockingQueuedConnection);
    // Only after the blocking delete: that call needs the thread's event loop still running, and
    // would wait forever once it had quit.
    m_thread.quit();
    m_thread.wait();
}

QString EgressProxy::address() const
{
    return m_port == 0 ? QString() : QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QStringList EgressProxy::refusedHosts() const
{
    QMutexLocker lock(&m_mutex);
    return m_refused;
}

std::shared_ptr<EgressProxy> EgressProxy::whileRefusing()
{
    if (AddressAdmission::localAddressesAllowed())
        return nullptr;
    return std::make_shared<EgressProxy>();
}

QStringList EgressProxy::engineOptions(const EgressProxy *proxy)
{
    if (!proxy)
        return {};
    const QString address = proxy->address();
    return {QStringLiteral("--proxy"), address.isEmpty() ? QStringLiteral("http://127.0.0.1:9") : address};
}

void EgressProxy::noteRefused(const QString &host)
{
    QMutexLocker lock(&m_mutex);
    // Appending only unseen hosts keeps the order of first refusal.
    if (!m_refused.contains(host))
        m_refused.append(host);
}
