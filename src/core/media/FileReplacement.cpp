/*
 * Swaps a finished copy over a file by renaming, and answers beforehand which real file to rewrite
 * and whether it is write-protected.
 */
#include "core/media/FileReplacement.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace FileReplacement {

bool replaceFile(const QString &replacement, const QString &target)
{
    const QFileInfo made(replacement);
    // A processor that claims success but wrote nothing must not cost the download.
    const bool usable = made.isFile() && made.size() > 0;
    // Set before the rename, so the target's path never shows the new content under the tool's
    // permissions.
    if (usable && QFileInfo(target).isFile())
        QFile::setPermissions(replacement, QFile::permissions(target));
    if (usable
        && std::rename(QFile::encodeName(replacement).constData(),
                       QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(replacement);
    return false;
}

QString rewriteTarget(const QString &path)
{
    const QFileInfo info(path);
    // A link whose end is missing gives an empty canonical path, the same answer as for no file.
    return info.isSymLink() ? info.canonicalFilePath() : (info.exists() ? info.absoluteFilePath() : QString());
}

bool isReadOnly(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && (!info.isWritable() || !info.permissions().testFlag(QFileDevice::WriteOwner));
}

} // namespace FileReplacement
