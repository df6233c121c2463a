#pragma once

#include <QByteArray>
#include <QHostInfo>
#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;

// One client connection of the EgressProxy: reads the request head, vets and resolves the host
// it names, then relays bytes both ways until either side closes. Lives on the proxy's thread as
// a child of its server and deletes itself when done.
class EgressProxyConnection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EgressProxyConnection)

public:
    using RefusalNote = std::function<void(const QString &host)>;

    EgressProxyConnection(QTcpSocket *client, RefusalNote noteRefused, QObject *parent);

private:
    enum class Phase { ReadingHead, Resolving, Connecting, Relaying, Closing };

    void onClientData();
    void readHead();
    void onResolved(const QHostInfo &info);
    void connectTo(const QHostAddress &address);
    void onUpstreamConnected();
    void pump(QTcpSocket *from, QTcpSocket *to);
    void onClosed(QTcpSocket *side);
    void answer(const QByteArray &status, const QByteArray &text);
    void refuse(const QString &host);

    QTcpSocket *m_client;
    QTcpSocket *m_upstream = nullptr;
    RefusalNote m_noteRefused;
    Phase m_phase = Phase::ReadingHead;
    QByteArray m_head;
    QString m_host;
    quint16 m_port = 0;
    bool m_tunnel = false;     // CONNECT: bytes pass untouched once the tunnel stands
    QByteArray m_forward;      // what the upstream gets first
};
