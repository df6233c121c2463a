#include "app/SingleInstance.h"

#include "core/base/Paths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "corvantis.instance", QtWarningMsg)

namespace {
// A copy that connects but never finishes its message is dropped after this long.
constexpr int kReadTimeoutMs = 5000;
constexpr int kSendTimeoutMs = 2000;
} // namespace

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent, int claimTimeoutMs)
    : QObject(parent)
    , m_socketPath(socketPath)
    , m_claimTimeoutMs(claimTimeoutMs)
{
}

SingleInstance::~SingleInstance()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::defaultSocketPath()
{
    const QString folder = Paths::privateTempFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/instance.socket");
}

SingleInstance::Claim SingleInstance::claim(const QString &message)
{
    // Without a private folder no socket or lock can be trusted: this copy runs on its own.
    if (m_socketPath.isEmpty())
        return Claim::Primary;
    // The running copy holds the lock for as long as it lives, so whoever gets it is alone, and a
    // socket left then belongs to a copy that died. Whoever does not get it waits for the holder
    // to listen (it may still be starting) and never runs beside it.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const bool locked = tryLock();
        if (locked || m_lockFd < 0) {
            // Without a lock file (an unwritable runtime folder) only the socket can tell.
            if (!locked && handOver(message))
                return Claim::HandedOver;
            QLocalServer::removeServer(m_socketPath);
            if (!listen())
                qCWarning(lcInstance) << "cannot listen for other copies:" << m_server->errorString();
            return Claim::Primary;
        }
        if (handOver(message))
            return Claim::HandedOver;
        if (waited.elapsed() >= m_claimTimeoutMs) {
            qCWarning(lcInstance) << "another copy holds the instance lock but does not answer";
            return Claim::Unavailable;
        }
        QThread::msleep(50);
    }
}

bool SingleInstance::tryLock()
{
    if (m_lockFd < 0) {
        m_lockFd = ::open(QFile::encodeName(m_socketPath + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lockFd < 0) {
            qCWarning(lcInstance) << "cannot open the instance lock:" << qt_error_string(errno);
            return false;
        }
    }
    return ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0;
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
