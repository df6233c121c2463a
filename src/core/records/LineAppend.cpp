#include "core/records/LineAppend.h"

#include "core/base/AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LineAppend {

namespace {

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
QByteArray leadFor(int fd, off_t size, QByteArrayView headerWhenEmpty)
{
    if (size == 0)
        return headerWhenEmpty.isEmpty() ? QByteArray() : headerWhenEmpty.toByteArray() + '\n';
    char last = '\n';
    if (::pread(fd, &last, 1, size - 1) == 1 && last != '\n')
        return QByteArrayLiteral("\n");
    return {};
}

} // namespace

Outcome append(const QString &path, const QByteArray &lines, QFileDevice::Permissions createMode,
               QByteArrayView headerWhenEmpty)
{
    // Read access only for peeking at the last byte; O_APPEND puts every write at the end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC,
                          static_cast<mode_t>(AtomicFile::modeBits(createMode)));
    if (fd < 0)
        return Outcome::NotOpened;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return Outcome::NotOpened;
    }
    const bool written = writeAll(fd, leadFor(fd, st.st_size, headerWhenEmpty) + lines);
    const bool synced = written && ::fsync(fd) == 0;
    if (!synced) {
        // A disk that filled mid-write keeps the lines that fit; cut them off again, so that no
        // half row is taken for a logged one, and make the cut durable.
        ::ftruncate(fd, st.st_size);
        ::fsync(fd);
    }
    const bool closed = ::close(fd) == 0;
    return synced && closed ? Outcome::Written : Outcome::Failed;
}

} // namespace LineAppend
