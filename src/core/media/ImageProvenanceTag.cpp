#include "core/media/FileReplacement.h"
#include "core/media/ImageMetadata.h"
#include "core/media/TagsModule.h"

#include <QFile>
#include <QFileInfo>

namespace ImageMetadata {

std::optional<QString> hasCrvtTag(const QString &path)
{
    return TagsModule::readProvenanceTag(path);
}

bool writeCrvtTag(const QString &linkOrPath, const QString &value)
{
    if (!QFileInfo(linkOrPath).isFile())
        return false;
    // The copy goes beside the real file and replaces it, never the link to it.
    const QString path = FileReplacement::rewriteTarget(linkOrPath);
    if (path.isEmpty() || FileReplacement::isReadOnly(path))
        return false;
    if (!TagsModule::canWriteExif(path))
        return false;

    const QString copy = retagPath(path);
    QFile::remove(copy);
    bool written = false;
    if (QFile::copy(path, copy))
        written = TagsModule::rewriteProvenanceTag(copy, value);
    // The copy takes the image's place only when the tag reads back from it as written.
    if (!written || hasCrvtTag(copy) != value) {
        QFile::remove(copy);
        return false;
    }
    return FileReplacement::replaceFile(copy, path);
}

QString retagPath(const QString &path)
{
    return path + QStringLiteral(".crvt_retag.") + QFileInfo(path).suffix();
}

} // namespace ImageMetadata
