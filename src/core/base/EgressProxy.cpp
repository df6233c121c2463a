#include "core/base/EgressProxy.h"

#include "core/base/EgressProxyConnection.h"

#include "core/base/AddressAdmission.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QMutexLocker>
#include <QTcpServer>

EgressProxy::EgressProxy(QObject *parent)
    : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("EgressProxy"));
    m_thread.start();
    auto *server = new QTcpServer;
    server->setProxy(QNetworkProxy::NoProxy);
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

bool EgressProxy::isProxyVariable(const QString &name)
{
    const QString lowered = name.toLower();
    return lowered.endsWith(QLatin1String("_proxy")) || lowered == u"proxy";
}

QProcessEnvironment EgressProxy::engineEnvironment(const EgressProxy *proxy)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : environment.keys())
        if (isProxyVariable(name))
            environment.remove(name);
    if (!proxy)
        return environment;
    const QString address = proxy->address().isEmpty() ? QStringLiteral("http://127.0.0.1:9") : proxy->address();
    for (const char *scheme : {"http", "https", "ftp", "all"}) {
        const QString name = QLatin1String(scheme) + QLatin1String("_proxy");
        environment.insert(name, address);
        environment.insert(name.toUpper(), address);
    }
    return environment;
}

void EgressProxy::noteRefused(const QString &host)
{
    QMutexLocker lock(&m_mutex);
    if (!m_refused.contains(host))
        m_refused.append(host);
}
