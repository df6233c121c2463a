#include "LineAppend.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LineAppend {

namespace {

mode_t toMode(QFileDevice::Permissions p)
{
    const auto bits = static_cast<unsigned>(p.toInt());
    return static_cast<mode_t>((((bits >> 12) & 7u) << 6) | (((bits >> 4) & 7u) << 3) | (bits & 7u));
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// What must precede new lines so that they start on a line of their own.
QByteArray leadFor(int fd, QByteArrayView headerWhenEmpty)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    if (st.st_size == 0)
        return headerWhenEmpty.isEmpty() ? QByteArray() : headerWhenEmpty.toByteArray() + '\n';
    char last = '\n';
    if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
        return QByteArrayLiteral("\n");
    return {};
}

} // namespace

Outcome append(const QString &path, const QByteArray &lines, QFileDevice::Permissions createMode,
               QByteArrayView headerWhenEmpty)
{
    // Read access only for peeking at the last byte; O_APPEND puts every write at the end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC,
                          toMode(createMode));
    if (fd < 0)
        return Outcome::NotOpened;
    const bool written = writeAll(fd, leadFor(fd, headerWhenEmpty) + lines);
    // A short write still reaches the disk; the next append starts on a fresh line after it.
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return written && synced && closed ? Outcome::Written : Outcome::Incomplete;
}

} // namespace LineAppend
