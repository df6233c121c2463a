#include "core/media/RewrittenFile.h"

#include "core/records/DownloadLog.h"
#include "core/tools/FileDigest.h"

#include <QDir>
#include <QFileInfo>

namespace RewrittenFile {

bool recordChecksum(DownloadLog &log, const QString &path, const QString &videoId)
{
    const QFileInfo info(path);
    // By name alone only a file of the library folder: a file elsewhere may share a logged name.
    if (videoId.isEmpty()
        && QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QFileInfo(log.folder()).absoluteFilePath()))
        return false;
    const QString sha256 = FileDigest::sha256Hex(info.absoluteFilePath());
    if (sha256.isEmpty())
        return false;
    return log.updateChecksum(videoId, info.fileName(), sha256);
}

} // namespace RewrittenFile
