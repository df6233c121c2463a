/*
 * Makes a mark from a finished read of the log and later decides whether reading may resume at its
 * end. Both steps take the status from the open file and compare inode and size before they read
 * the bytes that precede the marked end. Any mismatch or failure yields no mark or no file.
 */
#include "core/records/LogReadMark.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace {

constexpr qint64 kLastBytes = 4096;

std::optional<struct stat> statusOf(const QFile &file)
{
    struct stat info{};
    if (::fstat(file.handle(), &info) != 0)
        return std::nullopt;
    return info;
}

qint64 changedNs(const struct stat &status)
{
    return qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
}

QByteArray bytesBefore(QFile &file, qint64 end)
{
    // A shorter file gives all it has: an end of 10000 starts at 5904, an end of 100 at 0.
    const qint64 begin = std::max<qint64>(0, end - kLastBytes);
    if (!file.seek(begin))
        return {};
    return file.read(end - begin);
}

} // namespace

std::optional<LogReadMark> LogReadMark::of(const QString &path, const LoggedFiles::Stamp &stamp)
{
    if (stamp.size <= 0)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<struct stat> info = statusOf(file);
    if (!info || quint64(info->st_ino) != stamp.inode || file.size() < stamp.size)
        return std::nullopt;
    // A failed seek or short read shows as a wrong size below. The path's stamp is compared after
    // this read, so that a change made meanwhile is noticed too.
    QByteArray last = bytesBefore(file, stamp.size);
    // Still the file the read saw: the bytes kept are the ones it ended with, and its times those
    // taken here.
    if (last.size() != std::min(kLastBytes, stamp.size) || !last.endsWith('\n') || LoggedFiles::stampOf(path) != stamp)
        return std::nullopt;
    return LogReadMark(stamp, changedNs(*info), std::move(last));
}

std::unique_ptr<QFile> LogReadMark::openKept(const QString &path) const
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
    const std::optional<struct stat> info = statusOf(*file);
    if (!info)
        return nullptr;
    const LoggedFiles::Stamp now = LoggedFiles::stampOf(*info);
    if (now.inode != m_read.inode || now.size < m_read.size)
        return nullptr;
    // Not grown: the bytes before the end alone would not show an edit further up.
    if (now.size == m_read.size && (now != m_read || changedNs(*info) != m_changedNs))
        return nullptr;
    if (bytesBefore(*file, m_read.size) != m_last)
        return nullptr;
    // The comparison read exactly up to the marked end, so the file is handed over positioned at
    // end().
    return file;
}
