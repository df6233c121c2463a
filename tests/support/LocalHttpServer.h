#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <utility>

// A plain HTTP server on 127.0.0.1 inside the test process, served by the test's own event loop
// (so a test answers requests while it waits for a future or a signal). GET and HEAD; one
// response per connection. Unknown paths answer 404. Every request is also kept whole (query
// items decoded as a web server decodes them, headers), and a path can be answered by a script.
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QString method;
        QString path; // without the query, escapes as sent
        // In the order sent; "+" read as a blank and escapes decoded, as a web server reads them.
        QList<std::pair<QString, QString>> query;
        QHash<QByteArray, QByteArray> headers; // names in lower case

        // The first value of `name`, or a null text when the request has none.
        QString queryValue(const QString &name) const;
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        bool dropConnection = false; // close the connection without a word
        QString location{};          // sent as the Location header when not empty

        static Response dropped() { return Response{0, {}, {}, true}; }
    };

    using Handler = std::function<Response(const Request &)>;

    LocalHttpServer();
    // Listens on `host` instead (a private network's stand-ins: PrivateNetwork.h).
    explicit LocalHttpServer(const QHostAddress &host);

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // http://<host>:<port><path> (127.0.0.1 by default), with `path` taken as written (escapes stay escapes).
    QString address(const QString &path = {}) const;
    QUrl url(const QString &path = {}) const { return QUrl(address(path)); }

    // `path` is matched against the request's path and query as sent ("/a.jpg?w=1"), then
    // against its path alone.
    void setFile(const QString &path, const QByteArray &body, int status = 200,
                 const QByteArray &contentType = "application/octet-stream");
    void setRedirect(const QString &path, const QString &location, int status = 302);
    // Answers every request for `path` (matched without the query) with what `handler` returns;
    // it runs on the test's thread. Takes precedence over setFile() and setRedirect().
    void setHandler(const QString &path, Handler handler);
    // Answers every path that nothing else answers (instead of 404).
    void setFallback(Handler handler) { m_fallback = std::move(handler); }
    // The request is read and kept, and never answered while the server lives.
    void setSilent(const QString &path);

    // "GET /a.jpg", "HEAD /x", ... in arrival order.
    QStringList requests() const { return m_requests; }
    // Every request in arrival order, whole.
    QList<Request> received() const { return m_received; }
    // Connections accepted and not yet closed by either side (a silent route's stay open until
    // the client gives up).
    int openConnections() const { return m_open; }
    // Every connection accepted, whether or not a request followed.
    int acceptedConnections() const { return m_accepted; }

private:
    struct Route
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType;
        QString location;
        bool silent = false;
    };

    void onConnection();
    void respond(QTcpSocket *socket, const QByteArray &head);

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QHash<QString, Handler> m_handlers;
    Handler m_fallback;
    QStringList m_requests;
    QList<Request> m_received;
    int m_open = 0;
    int m_accepted = 0;
};
