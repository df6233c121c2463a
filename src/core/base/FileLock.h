#pragma once

#include <QString>

// An advisory lock between processes on one file, taken with flock() on a hidden lock file beside
// it (".<name>.lock"), so that two copies of the application, or any other process that honours
// the lock, never interleave their read-change-write rounds on the library's records.
//
// flock() belongs to the open file, so two threads of one process exclude each other too; a
// thread that already holds the lock of a path takes it again without blocking (the records'
// in-process mutexes are recursive). The lock goes with the object, and with the process
// should it die. Used on the thread that made it.
class FileLock
{
public:
    // Waits for the lock of `guardedPath` for up to `timeoutMs`. When the lock file cannot be made
    // (a missing or read-only folder) there is nothing another process could hold either, and the
    // guard is simply not taken; isHeld() says whether it was.
    explicit FileLock(const QString &guardedPath, int timeoutMs = defaultTimeoutMs);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // False when another process kept the lock past the timeout: the caller must not write.
    bool acquired() const { return !m_timedOut; }
    bool isHeld() const { return m_fd >= 0 || m_reentered; }

    static QString lockPathFor(const QString &guardedPath);

    static constexpr int defaultTimeoutMs = 30000;

private:
    QString m_lockPath;
    int m_fd = -1;
    bool m_reentered = false;
    bool m_timedOut = false;
};
