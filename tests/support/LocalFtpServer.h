#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A passive-mode FTP server inside the test process, just enough for a client that logs in,
// changes folder and retrieves one file (RETR) over a PASV data connection. It stands for a host
// of the user's local network that speaks another scheme than http: what a test needs of it is
// the count of connections it accepted.
class LocalFtpServer : public QObject
{
    Q_OBJECT

public:
    explicit LocalFtpServer(const QHostAddress &host);

    bool isListening() const { return m_server.isListening(); }
    // ftp://<host>:<port>/<name>
    QString address(const QString &name) const;
    void setFile(const QString &name, const QByteArray &body) { m_files.insert(name, body); }
    // Control connections accepted, whether or not a command followed.
    int acceptedConnections() const { return m_accepted; }

private:
    void onConnection();
    void onCommand(QTcpSocket *control);

    QTcpServer m_server;
    QHash<QString, QByteArray> m_files;
    int m_accepted = 0;
};
