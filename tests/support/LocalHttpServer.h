#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

// A plain HTTP server on 127.0.0.1 inside the test process, served by the test's own event loop
// (so a test answers requests while it waits for a future or a signal). GET and HEAD; one
// response per connection. Unknown paths answer 404.
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    LocalHttpServer();

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // http://127.0.0.1:<port><path>, with `path` taken as written (escapes stay escapes).
    QString address(const QString &path = {}) const;
    QUrl url(const QString &path = {}) const { return QUrl(address(path)); }

    // `path` is matched against the request's path and query as sent ("/a.jpg?w=1"), then
    // against its path alone.
    void setFile(const QString &path, const QByteArray &body, int status = 200,
                 const QByteArray &contentType = "application/octet-stream");
    void setRedirect(const QString &path, const QString &location, int status = 302);

    // "GET /a.jpg", "HEAD /x", ... in arrival order.
    QStringList requests() const { return m_requests; }

private:
    struct Route
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType;
        QString location;
    };

    void onConnection();
    void respond(QTcpSocket *socket, const QByteArray &head);

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QStringList m_requests;
};
