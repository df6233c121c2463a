#pragma once

// Staging a full disk: a forked child that enters its own user and mount namespaces and mounts a
// small tmpfs that no one else sees, then reports what it saw through a pipe.

#include "SettledFork.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PrivateMounts {

// A forked child running `work`; finish() returns what it reported, or none when it did not end
// normally. The child never returns into the test framework. Fork before any other thread of the
// test takes a lock that the child needs.
struct Child
{
    pid_t pid = -1;
    int fd = -1;
};

inline Child start(const std::function<QVariantMap()> &work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = SettledFork::fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        ::close(fds[0]);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << work();
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fds[1], bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                ::_exit(2);
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

inline std::optional<QVariantMap> finish(const Child &child)
{
    if (child.pid < 0)
        return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(child.fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(child.fd);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    QVariantMap report;
    QDataStream in(bytes);
    in >> report;
    return report;
}

inline bool writeText(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Makes this (single-threaded, forked) process root of its own user and mount namespaces, so it
// can mount a tmpfs that no one else sees. The reason when it cannot.
inline std::optional<QString> enterPrivateMounts()
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return QStringLiteral("unshare(CLONE_NEWUSER | CLONE_NEWNS): %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    writeText("/proc/self/setgroups", "deny");
    if (!writeText("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
        || !writeText("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
        return QStringLiteral("cannot map the user into the new namespace");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("cannot make the mounts private: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return std::nullopt;
}

inline std::optional<QString> mountSmallDisk(const QString &folder)
{
    QDir().mkpath(folder);
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k,mode=0755") != 0)
        return QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return std::nullopt;
}

// enterPrivateMounts, then a small disk at each of `folders`; the reason when that cannot be done.
inline std::optional<QString> stageSmallDisks(const QStringList &folders)
{
    if (auto reason = enterPrivateMounts())
        return reason;
    for (const QString &folder : folders) {
        if (auto reason = mountSmallDisk(folder))
            return reason;
    }
    return std::nullopt;
}

// Fills the file system of `folder` with one file; returns its path.
inline QString fillDisk(const QString &folder)
{
    const QString path = folder + QStringLiteral("/filler");
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0600);
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    ::close(fd);
    return path;
}

inline void freeSpace(const QString &filler, qint64 bytes)
{
    QFile file(filler);
    file.resize(std::max<qint64>(0, file.size() - bytes));
}

} // namespace PrivateMounts
