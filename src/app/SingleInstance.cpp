#include "SingleInstance.h"

#include "base/Paths.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcInstance, "corvantis.instance", QtWarningMsg)

namespace {
// A copy that connects but never finishes its message is dropped after this long.
constexpr int kReadTimeoutMs = 5000;
constexpr int kSendTimeoutMs = 2000;
} // namespace

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPath)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath()
{
    return Paths::privateTempFolder() + QStringLiteral("/instance.socket");
}

SingleInstance::Claim SingleInstance::claim(const QString &message)
{
    // Two copies started together must not both find no one listening and both listen: the
    // check and the listen happen under one lock. With the lock held, a socket nobody answers
    // on was left behind by a copy that died, and is replaced.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    const bool locked = lock.tryLock(kSendTimeoutMs);
    if (handOver(message))
        return Claim::HandedOver;
    if (!locked) {
        // Listening now could take the socket from a copy that is still starting.
        qCWarning(lcInstance) << "instance lock unavailable; running without the one-copy check";
        return Claim::Primary;
    }
    QLocalServer::removeServer(m_socketPath);
    if (!listen())
        qCWarning(lcInstance) << "cannot listen for other copies:" << m_server->errorString();
    return Claim::Primary;
}

bool SingleInstance::handOver(const QString &message)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kSendTimeoutMs))
        return false;
    // The running copy has the socket, so this copy ends here even if the write fails. A message
    // that does not fit one line of the limit is not cut, which would make it another message:
    // the running copy only comes forward.
    QByteArray line = message.toUtf8();
    if (line.size() >= maxMessageBytes || line.contains('\n')) {
        qCWarning(lcInstance) << "message of" << line.size() << "bytes refused";
        line.clear();
    }
    socket.write(line + '\n');
    socket.waitForBytesWritten(kSendTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kSendTimeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // A full buffer without a line break is a message too long to be ours.
        socket->setReadBufferSize(maxMessageBytes);
        auto *timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, &QLocalSocket::abort);
        timeout->start(kReadTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= maxMessageBytes)
            socket->abort();
        return;
    }
    QByteArray line = socket->readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    socket->disconnect(this);
    socket->disconnectFromServer();
    Q_EMIT messageReceived(QString::fromUtf8(line));
}
