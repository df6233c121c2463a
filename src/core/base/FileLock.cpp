/*
 * Guards a file by holding flock() on a hidden file beside it, polling until the lock is free or
 * the time is up. A per-thread table of held paths lets nested guards share the outermost one's
 * lock.
 */
#include "core/base/FileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The locks this thread holds, by lock-file path, with how often each was taken.
thread_local QHash<QString, int> heldByThisThread;

} // namespace

QString FileLock::lockPathFor(const QString &guardedPath)
{
    const QFileInfo info(guardedPath);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

FileLock::FileLock(const QString &guardedPath, int timeoutMs)
    : m_lockPath(lockPathFor(guardedPath))
{
    // A second open of the same lock file would conflict with this thread's own lock and wait out
    // the timeout.
    if (auto held = heldByThisThread.find(m_lockPath); held != heldByThisThread.end()) {
        ++*held;
        m_reentered = true;
        return;
    }
    const int fd = ::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Tried before the clock is looked at, so a timeout of 0 still makes one attempt.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno == EINTR)
            continue;
        // A file system without flock() cannot be shared through it either.
        if (errno != EWOULDBLOCK || waited.elapsed() >= timeoutMs) {
            m_timedOut = errno == EWOULDBLOCK;
            ::close(fd);
            return;
        }
        QThread::msleep(2);
    }
    m_fd = fd;
    heldByThisThread.insert(m_lockPath, 1);
}

FileLock::~FileLock()
{
    // Nested guards must go before the outermost one, which alone holds the descriptor and
    // unlocks.
    if (m_reentered) {
        --heldByThisThread[m_lockPath];
        return;
    }
    if (m_fd < 0)
        return;
    heldByThisThread.remove(m_lockPath);
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}
