#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running copy per user. The first copy holds an advisory lock for its whole life and listens
// on a local socket that only its user can reach; a later copy hands its message (the address it
// was started with, or nothing) to it and quits. A copy that finds the lock held but cannot reach
// the holder never runs beside it. Claiming happens before any window exists.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Claim {
        Primary,    // this copy runs; messages of later copies arrive as messageReceived
        HandedOver, // another copy runs and has the message; this copy should exit
        Unavailable, // another copy holds the lock but did not answer in time; this copy should exit
    };

    // How long a later copy keeps trying to reach a running one that is still starting.
    static constexpr int defaultClaimTimeoutMs = 15000;

    explicit SingleInstance(const QString &socketPath, QObject *parent = nullptr,
                            int claimTimeoutMs = defaultClaimTimeoutMs);
    ~SingleInstance() override;

    // The socket in the user's private runtime folder; empty when there is no such folder, and
    // then claim() runs this copy alone.
    static QString defaultSocketPath();

    Claim claim(const QString &message);

    // One message with its line feed. A longer message, or one with a line feed of its own, is
    // handed over as an empty one rather than cut.
    static constexpr qsizetype maxMessageBytes = 64 * 1024;

Q_SIGNALS:
    void messageReceived(const QString &message);

private:
    bool tryLock();
    bool handOver(const QString &message);
    bool listen();
    void accept();
    void read(QLocalSocket *socket);

    QString m_socketPath;
    int m_claimTimeoutMs;
    QLocalServer *m_server = nullptr;
    int m_lockFd = -1; // held while this copy runs; the kernel lets go when the process ends
};
