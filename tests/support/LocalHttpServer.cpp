/*
 * Collects each connection's bytes until the blank line that ends a request head, records the
 * request, picks an answer and closes the connection after it. Answers come from two tables,
 * scripted handlers and fixed routes, with a fallback handler and then a 404 behind them.
 * Everything runs in slots of the event loop, so a test has to let that loop run for a request to
 * be answered.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>

#include <memory>

namespace {

QString formDecoded(QByteArray text)
{
    // Before the escapes are decoded, or a sent "%2B" would turn into a blank too: "a+b%2Bc" gives
    // "a b+c".
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

LocalHttpServer::Request parseRequest(const QByteArray &head)
{
    // Lines are split at the line feed alone; trimming takes off the carriage return left at their
    // ends.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    LocalHttpServer::Request request;
    request.method = QString::fromLatin1(requestLine.value(0));
    const QByteArray target = requestLine.value(1);
    const qsizetype mark = target.indexOf('?');
    request.path = QString::fromLatin1(mark < 0 ? target : target.left(mark));
    if (mark >= 0) {
        for (const QByteArray &item : target.mid(mark + 1).split('&')) {
            if (item.isEmpty())
                continue;
            // An item without "=" keeps a null value: "?a=1&&b" gives a with "1" and b with null,
            // and the empty item between them is skipped.
            const qsizetype eq = item.indexOf('=');
            request.query.append({formDecoded(eq < 0 ? item : item.left(eq)),
                                  eq < 0 ? QString() : formDecoded(item.mid(eq + 1))});
        }
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    return request;
}

} // namespace

QString LocalHttpServer::Request::queryValue(const QString &name) const
{
    for (const auto &[key, value] : query) {
        // A key that is present never answers null, even when sent without "=", so null is left to
        // mean that the request has no such key.
        if (key == name)
            return value.isNull() ? QStringLiteral("") : value;
    }
    return {};
}

LocalHttpServer::LocalHttpServer()
    : LocalHttpServer(QHostAddress(QHostAddress::LocalHost))
{
}

LocalHttpServer::LocalHttpServer(const QHostAddress &host)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
    m_server.listen(host);
}

QString LocalHttpServer::address(const QString &path) const
{
    return QStringLiteral("http://") + m_server.serverAddress().toString() + u':' + QString::number(port())
        + path;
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

void LocalHttpServer::setHandler(const QString &path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

void LocalHttpServer::setSilent(const QString &path)
{
    // The status is never sent: respond() returns at the silent flag before it writes.
    m_routes.insert(path, Route{200, {}, {}, {}, true});
}

void LocalHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // A head may arrive in several pieces, so the bytes are kept between readyRead calls, in a
        // buffer that lives as long as the connection's lambda.
        auto buffer = std::make_shared<QByteArray>();
        ++m_open;
        ++m_accepted;
        connect(socket, &QTcpSocket::disconnected, this, [this] { --m_open; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end >= 0) {
                const QByteArray head = buffer->left(end);
                // What came after the head goes as well; a request body is not read.
                buffer->clear();
                respond(socket, head);
            }
        });
    }
}

namespace {

// The phrase a web server sends with the status; the real engine quotes it in its error lines.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

void LocalHttpServer::respond(QTcpSocket *socket, const QByteArray &head)
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString method = QString::fromLatin1(requestLine.value(0));
    const QString target = QString::fromLatin1(requestLine.value(1));
    // Recorded before an answer is chosen, so silent, dropped and unknown requests are counted
    // too.
    m_requests.append(method + u' ' + target);
    m_received.append(parseRequest(head));

    Route found;
    // The exact target wins over the bare path: with routes for "/a.jpg?w=1" and "/a.jpg", a
    // request for "/a.jpg?w=2" gets the second.
    auto route = m_routes.constFind(target);
    if (route == m_routes.cend())
        route = m_routes.constFind(target.section(u'?', 0, 0));
    // A copy, so a handler may set another one for its own path while it runs. Found by path
    // alone, it goes before even a route that matches the query.
    Handler handler = m_handlers.value(m_received.last().path);
    if (!handler && route == m_routes.cend())
        handler = m_fallback;
    if (handler) {
        const Response answer = handler(m_received.last());
        if (answer.dropConnection) {
            // abort() closes at once with nothing written, where disconnectFromHost() below first
            // sends what is pending.
            socket->abort();
            return;
        }
        found = Route{answer.status, answer.body, answer.contentType, answer.location};
    } else {
        found = route != m_routes.cend() ? *route : Route{404, "not found", "text/plain", {}};
    }
    if (found.silent)
        return;

    QByteArray response = "HTTP/1.1 " + QByteArray::number(found.status) + ' ' + reasonPhrase(found.status) + "\r\n";
    response += "Content-Type: " + found.contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(found.body.size()) + "\r\n";
    if (!found.location.isEmpty())
        response += "Location: " + found.location.toUtf8() + "\r\n";
    response += "Connection: close\r\n\r\n";
    // A HEAD answer still carries the Content-Length of the body it leaves out.
    if (method != u"HEAD")
        response += found.body;
    socket->write(response);
    socket->disconnectFromHost();
}
