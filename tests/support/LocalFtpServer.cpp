/*
 * Answers FTP control commands on the event loop, each with a canned reply. A transfer spans two
 * commands: PASV opens a second listener and leaves it in a property of the control socket, and
 * RETR takes it from there to send the file over the connection made to it. A RETR with no PASV
 * before it is therefore refused.
 */
#include "LocalFtpServer.h"

#include <QTcpSocket>

LocalFtpServer::LocalFtpServer(const QHostAddress &host)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalFtpServer::onConnection);
    // No port is given, so the system picks a free one; address() reads it back.
    m_server.listen(host);
}

QString LocalFtpServer::address(const QString &name) const
{
    return QStringLiteral("ftp://%1:%2/%3").arg(m_server.serverAddress().toString()).arg(m_server.serverPort()).arg(name);
}

void LocalFtpServer::onConnection()
{
    while (QTcpSocket *control = m_server.nextPendingConnection()) {
        ++m_accepted;
        control->setParent(this);
        connect(control, &QTcpSocket::readyRead, this, [this, control] { onCommand(control); });
        connect(control, &QTcpSocket::disconnected, control, &QObject::deleteLater);
        control->write("220 ready\r\n");
    }
}

void LocalFtpServer::onCommand(QTcpSocket *control)
{
    // Takes every whole line that has come; a half-received one stays in the socket until the next
    // readyRead.
    while (control->canReadLine()) {
        const QByteArray line = control->readLine().trimmed();
        const QByteArray verb = line.left(line.indexOf(' ')).toUpper();
        const QByteArray argument = line.indexOf(' ') < 0 ? QByteArray() : line.mid(line.indexOf(' ') + 1);
        if (verb == "USER") {
            control->write("331 password please\r\n");
        } else if (verb == "PASS") {
            control->write("230 logged in\r\n");
        } else if (verb == "CWD" || verb == "TYPE") {
            control->write("250 ok\r\n");
        } else if (verb == "PASV") {
            // A child of the control socket, so the listener goes when the session does.
            auto *data = new QTcpServer(control);
            data->listen(m_server.serverAddress());
            control->setProperty("data", QVariant::fromValue<QObject *>(data));
            const quint32 ip = m_server.serverAddress().toIPv4Address();
            control->write(QStringLiteral("227 passive (%1,%2,%3,%4,%5,%6)\r\n")
                               .arg(ip >> 24).arg((ip >> 16) & 0xff).arg((ip >> 8) & 0xff).arg(ip & 0xff)
                               .arg(data->serverPort() >> 8).arg(data->serverPort() & 0xff)
                               .toLatin1());
        } else if (verb == "RETR") {
            auto *data = qobject_cast<QTcpServer *>(control->property("data").value<QObject *>());
            // Folders are ignored: "/pub/a.jpg" looks up "a.jpg".
            const QString name = QString::fromUtf8(argument).section(u'/', -1);
            if (!data || !m_files.contains(name)) {
                control->write("550 no such file\r\n");
                continue;
            }
            const QByteArray body = m_files.value(name);
            control->write("150 sending " + QByteArray::number(body.size()) + " bytes\r\n");
            const auto send = [control, data, body] {
                QTcpSocket *out = data->nextPendingConnection();
                if (!out)
                    return;
                out->write(body);
                // Closing the data connection, once the body is written, is what marks the end of
                // the file.
                out->disconnectFromHost();
                control->write("226 done\r\n");
            };
            // The client may connect to the data port before or after its RETR is read; both
            // orders end in one send.
            if (data->hasPendingConnections())
                send();
            else
                connect(data, &QTcpServer::newConnection, control, send);
        } else if (verb == "QUIT") {
            control->write("221 bye\r\n");
            control->disconnectFromHost();
            return;
        } else {
            control->write("502 not here\r\n");
        }
    }
}
