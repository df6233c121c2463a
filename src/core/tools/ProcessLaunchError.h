#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

// A child process could not be started: the executable is missing, not executable, not given by
// an absolute path, or the launch was refused. No line of output exists for such a run. It
// travels through a QFuture (catch it with onFailed) and is thrown by the blocking run.
class ProcessLaunchError : public QException
{
public:
    explicit ProcessLaunchError(const QString &message);

    // The reason as the system gave it, for logs; callers show their own wording.
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

    void raise() const override { throw *this; }
    ProcessLaunchError *clone() const override { return new ProcessLaunchError(*this); }

private:
    QString m_message;
    QByteArray m_what;
};
