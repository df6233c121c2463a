#include "LocalHttpServer.h"

#include <QTcpSocket>

#include <memory>

LocalHttpServer::LocalHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
    m_server.listen(QHostAddress::LocalHost);
}

QString LocalHttpServer::address(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port()) + path;
}

void LocalHttpServer::setFile(const QString &path, const QByteArray &body, int status,
                              const QByteArray &contentType)
{
    m_routes.insert(path, Route{status, body, contentType, {}});
}

void LocalHttpServer::setRedirect(const QString &path, const QString &location, int status)
{
    m_routes.insert(path, Route{status, {}, "text/plain", location});
}

void LocalHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end >= 0) {
                const QByteArray head = buffer->left(end);
                buffer->clear();
                respond(socket, head);
            }
        });
    }
}

void LocalHttpServer::respond(QTcpSocket *socket, const QByteArray &head)
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString method = QString::fromLatin1(requestLine.value(0));
    const QString target = QString::fromLatin1(requestLine.value(1));
    m_requests.append(method + u' ' + target);

    auto route = m_routes.constFind(target);
    if (route == m_routes.cend())
        route = m_routes.constFind(target.section(u'?', 0, 0));
    const Route found = route != m_routes.cend() ? *route : Route{404, "not found", "text/plain", {}};

    QByteArray response = "HTTP/1.1 " + QByteArray::number(found.status) + " Status\r\n";
    response += "Content-Type: " + found.contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(found.body.size()) + "\r\n";
    if (!found.location.isEmpty())
        response += "Location: " + found.location.toUtf8() + "\r\n";
    response += "Connection: close\r\n\r\n";
    if (method != u"HEAD")
        response += found.body;
    socket->write(response);
    socket->disconnectFromHost();
}
