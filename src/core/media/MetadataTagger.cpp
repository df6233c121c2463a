/*
 * Reads and writes the source address kept inside a media file, by one of two routes picked from
 * the lower-cased extension: image formats go through ImageMetadata, the rest through a child
 * process that dumps or copies the container. The public functions only hand tagFileNow and
 * readNow to a thread pool, and those two block while they work. A new tag goes into a temporary
 * copy beside the file, which takes the file's place only after a clean run.
 */
#include "core/media/MetadataTagger.h"

#include "core/base/WorkPool.h"
#include "core/media/FileReplacement.h"
#include "core/media/ImageMetadata.h"
#include "core/media/MediaExtensions.h"
#include "core/media/MetadataTaggerDetail.h"
#include "core/media/ProvenanceAddress.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ProcessRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace MetadataTagger {

namespace {


bool tagFileNow(const QString &path, const QString &url)
{
    // The bare prefix would mark the file as tagged for good without naming any source.
    const QString address = ProvenanceAddress::clean(url);
    // isFile follows links, so a folder and a link that ends nowhere both stop here.
    if (address.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const QString file = FileReplacement::rewriteTarget(path);
    if (file.isEmpty())
        return false;
    // Taken from the link's target, not from the link, whose name may end differently: the
    // extension picks the route and, for writeTag, the output container.
    const QString ext = MediaExtensions::lowerExtension(file);
    if (ImageMetadata::imageExtensions().contains(ext))
        return ImageMetadata::hasCrvtTag(file) || ImageMetadata::writeCrvtTag(file, address);

    const QString ffmpeg = BinaryManager::resolvedFFmpegPath();
    if (ffmpeg.isEmpty())
        return false;
    // A file that names a source keeps it: the first tag is the one the library knows it by.
    if (detail::hasCrvtTag(file, ffmpeg))
        return true;
    return detail::writeTag(file, address, ext, ffmpeg);
}

std::optional<EmbeddedSourceURL> readNow(const QString &path)
{
    if (ImageMetadata::imageExtensions().contains(MediaExtensions::lowerExtension(path))) {
        // An image without a tag goes on to the dump below, so an address under another metadata
        // key can still be found.
        if (std::optional<QString> tag = ImageMetadata::hasCrvtTag(path))
            return EmbeddedSourceURL{*tag, true};
    }
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QString ffmpeg = BinaryManager::resolvedFFmpegPath();
    if (ffmpeg.isEmpty())
        return std::nullopt;
    // A failed or stopped dump is empty text, which the parser answers with nothing.
    return parseEmbeddedSourceURL(MetadataDump::run(ffmpeg, path));
}

} // namespace

QFuture<bool> tagFile(const QString &path, const QString &url)
{
    return WorkPool::run(tagFileNow, path, url);
}

qsizetype maxTaggableNameBytes(const QString &extension)
{
    constexpr qsizetype maxNameBytes = 255;
    // With an empty path retagPath yields just what it adds to a name: for "MP4" that is
    // ".crvt_retag.mp4", 15 bytes, which leaves 240.
    return maxNameBytes - detail::retagPath(QString(), extension.toLower()).toUtf8().size();
}

QFuture<std::optional<EmbeddedSourceURL>> readEmbeddedSourceURL(const QString &path)
{
    return WorkPool::run(readNow, path);
}

QFuture<std::optional<EmbeddedSourceURL>> readEmbeddedSourceURL(const QString &path, QThreadPool *pool)
{
    return QtConcurrent::run(pool, readNow, path);
}

namespace detail {

bool hasCrvtTag(const QString &filePath, const QString &ffmpegPath, std::chrono::milliseconds limit)
{
    // The raw dump can be searched without undoing its escapes, because the prefix holds none of
    // the characters the format escapes.
    return MetadataDump::run(ffmpegPath, filePath, limit).contains(ProvenanceAddress::tagPrefix);
}

QString retagPath(const QString &filePath, const QString &ext)
{
    return filePath + QStringLiteral(".crvt_retag.") + ext;
}

// The temporary name is fixed, so a copy left by an interrupted run may be in the way: -y
// overwrites it instead of failing, and -nostdin keeps the child from reading input.
QStringList writeArguments(const QString &filePath, const QString &url, const QString &output)
{
    // Every stream, not one per type: a second audio track or a subtitle must not be lost to a tag.
    return {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
            QStringLiteral("-i"), filePath,
            QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy"),
            QStringLiteral("-metadata"), QStringLiteral("comment=") + ProvenanceAddress::commentTag(url),
            QStringLiteral("-y"), output};
}

bool writeTag(const QString &filePath, const QString &url, const QString &ext, const QString &ffmpegPath,
              std::chrono::milliseconds limit)
{
    // Resolved here too because the launch back-fill passes its path unresolved; renaming over a
    // link would replace the link itself.
    const QString file = FileReplacement::rewriteTarget(filePath);
    // A file the user locked is not rewritten behind their back, even to add a tag.
    if (file.isEmpty() || FileReplacement::isReadOnly(file))
        return false;
    // Beside the resolved file, so the replacement stays within one folder: "clip.mp4" is written
    // as "clip.mp4.crvt_retag.mp4".
    const QString temporary = retagPath(file, ext);
    ProcessRunner runner;
    runner.setTimeLimit(limit);
    bool written = false;
    try {
        written = runner.runBlocking(ffmpegPath, writeArguments(file, url, temporary), {}, {}, {}) == 0
            && !runner.timedOut();
    } catch (...) {
        written = false;
    }
    if (!written) {
        // A run that failed midway can leave a partial copy.
        QFile::remove(temporary);
        return false;
    }
    return FileReplacement::replaceFile(temporary, file);
}

} // namespace detail

} // namespace MetadataTagger
