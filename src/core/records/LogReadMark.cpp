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

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

QByteArray bytesBefore(QFile &file, qint64 end)
{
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
    QByteArray last = bytesBefore(file, stamp.size);
    // Still the file the read saw: the bytes kept are the ones it ended with, and its times those
    // taken here.
    if (last.size() != std::min(kLastBytes, stamp.size) || !last.endsWith('\n') || LoggedFiles::stampOf(path) != stamp)
        return std::nullopt;
    return LogReadMark(stamp.size, stamp.inode, Times{stamp.modifiedNs, nanoseconds(info->st_ctim)}, std::move(last));
}

std::unique_ptr<QFile> LogReadMark::openKept(const QString &path) const
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
    const std::optional<struct stat> info = statusOf(*file);
    if (!info || quint64(info->st_ino) != m_inode || file->size() < m_end)
        return nullptr;
    // Not grown: the bytes before the end alone would not show an edit further up.
    if (file->size() == m_end && Times{nanoseconds(info->st_mtim), nanoseconds(info->st_ctim)} != m_times)
        return nullptr;
    if (bytesBefore(*file, m_end) != m_last)
        return nullptr;
    return file;
}
