#include "core/base/EgressProxyConnection.h"

#include "core/base/AddressAdmission.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QUrl>

namespace {

// A request head larger than this is no engine's.
constexpr qsizetype maxHeadBytes = 64 * 1024;
// What either side may hold unsent before the other side is read again.
constexpr qint64 relayWindow = 1024 * 1024;

bool isRefused(const QString &host)
{
    return !AddressAdmission::localAddressesAllowed() && AddressAdmission::isLocalHost(host);
}

// "host:port", "[v6]:port".
bool splitAuthority(const QByteArray &authority, QString &host, quint16 &port)
{
    const qsizetype colon = authority.lastIndexOf(':');
    if (colon <= 0 || authority.endsWith(']'))
        return false;
    bool ok = false;
    const uint number = authority.mid(colon + 1).toUInt(&ok);
    if (!ok || number == 0 || number > 65535)
        return false;
    host = AddressAdmission::normalisedHost(QString::fromLatin1(authority.left(colon)));
    port = quint16(number);
    return !host.isEmpty();
}

} // namespace

EgressProxyConnection::EgressProxyConnection(QTcpSocket *client, RefusalNote noteRefused, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_noteRefused(std::move(noteRefused))
{
    m_client->setParent(this);
    m_client->setReadBufferSize(relayWindow);
    connect(m_client, &QTcpSocket::readyRead, this, &EgressProxyConnection::onClientData);
    connect(m_client, &QTcpSocket::bytesWritten, this, [this] {
        if (m_phase == Phase::Relaying)
            pump(m_upstream, m_client);
    });
    connect(m_client, &QTcpSocket::disconnected, this, [this] { onClosed(m_client); });
    onClientData();
}

void EgressProxyConnection::onClientData()
{
    if (m_phase == Phase::ReadingHead)
        return readHead();
    if (m_phase == Phase::Relaying)
        pump(m_client, m_upstream);
    // While the host is resolved and dialled, what the client sends waits in its socket.
}

void EgressProxyConnection::readHead()
{
    m_head += m_client->readAll();
    const qsizetype end = m_head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_head.size() > maxHeadBytes)
            answer("431 Request Header Fields Too Large", "request head too large");
        return;
    }
    const QByteArray rest = m_head.mid(end + 4);
    const QList<QByteArray> lines = m_head.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3)
        return answer("400 Bad Request", "malformed request");
    const QByteArray &method = requestLine.at(0);
    const QByteArray &target = requestLine.at(1);
    const QByteArray &version = requestLine.at(2);

    if (method == "CONNECT") {
        if (!splitAuthority(target, m_host, m_port))
            return answer("400 Bad Request", "malformed tunnel target");
        m_tunnel = true;
        m_forward = rest;
    } else {
        // Only plain http comes as a whole address; https always asks for a tunnel. Another
        // scheme (the engine sends ftp here) never leaves the machine: its host is noted when it
        // is a refused one, so the download says why it stopped. The path goes on byte for byte,
        // as the engine wrote it.
        constexpr QByteArrayView scheme("http://");
        if (!target.toLower().startsWith(scheme)) {
            if (!target.contains("://"))
                return answer("400 Bad Request", "only absolute addresses are relayed");
            const QUrl other(QString::fromLatin1(target));
            const QString otherHost = AddressAdmission::normalisedHost(other.host());
            if (!otherHost.isEmpty() && isRefused(otherHost))
                return refuse(otherHost);
            return answer("403 Forbidden", "only http and https addresses are relayed");
        }
        qsizetype pathStart = scheme.size();
        while (pathStart < target.size() && !QByteArrayView("/?#").contains(target.at(pathStart)))
            ++pathStart;
        const QUrl authority(QStringLiteral("http://") + QString::fromLatin1(target.mid(scheme.size(), pathStart - scheme.size())));
        if (!authority.isValid() || authority.host().isEmpty() || authority.path().size() > 0)
            return answer("400 Bad Request", "malformed address");
        m_host = AddressAdmission::normalisedHost(authority.host());
        m_port = quint16(authority.port(80));
        QByteArray path = target.mid(pathStart);
        path.truncate(path.indexOf('#') < 0 ? path.size() : path.indexOf('#'));
        if (!path.startsWith('/'))
            path.prepend('/');
        m_forward = method + ' ' + path + ' ' + version + "\r\n";
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
            // One request per upstream connection: the next may name another host, and must be vetted.
            if (name == "connection" || name == "proxy-connection" || name == "keep-alive"
                || name == "proxy-authorization")
                continue;
            m_forward += line + "\r\n";
        }
        m_forward += "Connection: close\r\n\r\n" + rest;
    }

    if (isRefused(m_host))
        return refuse(m_host);
    m_phase = Phase::Resolving;
    QHostAddress literal;
    if (literal.setAddress(m_host))
        return connectTo(literal);
    QHostInfo::lookupHost(m_host, this, &EgressProxyConnection::onResolved);
}

void EgressProxyConnection::onResolved(const QHostInfo &info)
{
    const QList<QHostAddress> addresses = info.addresses();
    // A tunnel's client reads 404 as an unknown host and 503 as a refused connection, so an
    // application's fetch still tells "no network here" from a refusal.
    if (addresses.isEmpty())
        return answer(m_tunnel ? "404 Not Found" : "502 Bad Gateway", "host not found");
    // A name that resolves into the local network is refused whole, even when it also has a
    // public address: which one the connection would reach is not for the page to choose.
    for (const QHostAddress &address : addresses)
        if (isRefused(address.toString()))
            return refuse(m_host);
    connectTo(addresses.first());
}

void EgressProxyConnection::connectTo(const QHostAddress &address)
{
    m_phase = Phase::Connecting;
    m_upstream = new QTcpSocket(this);
    // Straight to the vetted address: never through a proxy that the environment names.
    m_upstream->setProxy(QNetworkProxy::NoProxy);
    m_upstream->setReadBufferSize(relayWindow);
    connect(m_upstream, &QTcpSocket::connected, this, &EgressProxyConnection::onUpstreamConnected);
    connect(m_upstream, &QTcpSocket::readyRead, this, [this] {
        if (m_phase == Phase::Relaying)
            pump(m_upstream, m_client);
    });
    connect(m_upstream, &QTcpSocket::bytesWritten, this, [this] {
        if (m_phase == Phase::Relaying)
            pump(m_client, m_upstream);
    });
    connect(m_upstream, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_phase == Phase::Connecting)
            return answer(m_tunnel ? "503 Service Unavailable" : "502 Bad Gateway", "could not connect");
        onClosed(m_upstream);
    });
    connect(m_upstream, &QTcpSocket::disconnected, this, [this] { onClosed(m_upstream); });
    m_upstream->connectToHost(address, m_port);
}

void EgressProxyConnection::onUpstreamConnected()
{
    m_phase = Phase::Relaying;
    if (m_tunnel)
        m_client->write("HTTP/1.1 200 Connection established\r\n\r\n");
    m_upstream->write(m_forward);
    m_forward.clear();
    pump(m_client, m_upstream);
    pump(m_upstream, m_client);
}

void EgressProxyConnection::pump(QTcpSocket *from, QTcpSocket *to)
{
    if (!from || !to)
        return;
    while (from->bytesAvailable() > 0 && to->bytesToWrite() < relayWindow
           && to->state() == QAbstractSocket::ConnectedState)
        to->write(from->read(relayWindow));
}

void EgressProxyConnection::onClosed(QTcpSocket *side)
{
    if (m_phase != Phase::Relaying && m_phase != Phase::Closing) {
        // The client left before the relay stood: nothing more to do.
        if (side == m_client) {
            m_phase = Phase::Closing;
            deleteLater();
        }
        return;
    }
    m_phase = Phase::Closing;
    QTcpSocket *other = side == m_client ? m_upstream : m_client;
    if (!other) {
        deleteLater();
        return;
    }
    // What the closing side still held goes out before the other side is closed in turn.
    if (other->state() == QAbstractSocket::ConnectedState) {
        other->write(side->readAll());
        other->disconnectFromHost();
    }
    if (other->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
    else
        connect(other, &QTcpSocket::disconnected, this, &QObject::deleteLater, Qt::UniqueConnection);
}

void EgressProxyConnection::answer(const QByteArray &status, const QByteArray &text)
{
    m_phase = Phase::Closing;
    if (m_upstream)
        m_upstream->abort();
    m_client->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                    + QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
    m_client->disconnectFromHost();
    if (m_client->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
    else
        connect(m_client, &QTcpSocket::disconnected, this, &QObject::deleteLater, Qt::UniqueConnection);
}

void EgressProxyConnection::refuse(const QString &host)
{
    m_noteRefused(host);
    answer("403 Forbidden", "local and private addresses are refused");
}
