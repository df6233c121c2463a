#include "core/records/LoggedFiles.h"

#include <QFile>

#include <sys/stat.h>

namespace {

size_t keyOf(QStringView videoId, QStringView name)
{
    // The id and the name hashed apart and then combined: no separator can be confused with text.
    return qHashMulti(0, videoId, name);
}

} // namespace

std::optional<LoggedFiles::Stamp> LoggedFiles::stampOf(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Stamp{qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                 quint64(info.st_ino)};
}

void LoggedFiles::add(QStringView videoId, QStringView storedFilename)
{
    if (!videoId.isEmpty())
        m_keys.insert(keyOf(videoId, storedFilename));
}

bool LoggedFiles::mayHold(QStringView videoId, QStringView storedName) const
{
    return !videoId.isEmpty() && m_keys.contains(keyOf(videoId, storedName));
}
