#include "core/records/LogReadMark.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace {

constexpr qint64 kLastBytes = 4096;

std::optional<quint64> inodeOf(const QFile &file)
{
    struct stat info{};
    if (::fstat(file.handle(), &info) != 0)
        return std::nullopt;
    return quint64(info.st_ino);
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
    if (!file.open(QIODevice::ReadOnly) || inodeOf(file) != stamp.inode || file.size() < stamp.size)
        return std::nullopt;
    QByteArray last = bytesBefore(file, stamp.size);
    // Still the file the read saw: the bytes kept are the ones it ended with.
    if (last.size() != std::min(kLastBytes, stamp.size) || !last.endsWith('\n') || LoggedFiles::stampOf(path) != stamp)
        return std::nullopt;
    return LogReadMark(stamp.size, stamp.inode, std::move(last));
}

std::unique_ptr<QFile> LogReadMark::openGrown(const QString &path) const
{
    return open(path, true);
}

std::unique_ptr<QFile> LogReadMark::openKept(const QString &path) const
{
    return open(path, false);
}

std::unique_ptr<QFile> LogReadMark::open(const QString &path, bool grownOnly) const
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered) || inodeOf(*file) != m_inode
        || file->size() < m_end + (grownOnly ? 1 : 0) || bytesBefore(*file, m_end) != m_last)
        return nullptr;
    return file;
}
