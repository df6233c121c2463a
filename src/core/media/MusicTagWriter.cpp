/*
 * Sets the music tags of a file through a chain of steps: a child process copies the file with the
 * new tags, the copy replaces the original, and the new checksum is recorded. Each step depends on
 * the result of the one before, and a failure passes down the chain as false.
 */
#include "core/media/MusicTagWriter.h"

#include "core/base/WorkPool.h"
#include "core/media/FileReplacement.h"
#include "core/media/MediaProcessorRun.h"
#include "core/media/RewrittenFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace MusicTagWriter {

QStringList arguments(const MusicTagInfo &tags, const QString &input, const QString &output)
{
    QStringList args = {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                        QStringLiteral("-loglevel"), QStringLiteral("error"),
                        QStringLiteral("-i"), input,
                        QStringLiteral("-map"), QStringLiteral("0"),
                        QStringLiteral("-c"), QStringLiteral("copy")};
    const std::pair<const char *, QString> fields[] = {
        {"title", tags.title}, {"artist", tags.artist}, {"album", tags.album}, {"date", tags.year}};
    for (const auto &[key, value] : fields) {
        // An empty text is skipped rather than passed as "title=", which would delete the value
        // the file already has.
        if (!value.isEmpty())
            args << QStringLiteral("-metadata") << QLatin1String(key) + QLatin1Char('=') + value;
    }
    args << QStringLiteral("-y") << output;
    return args;
}

QString temporaryPathFor(const QString &path)
{
    // "song.mp3" becomes something like ".song.mp3.tags-1a2b3c4d.mp3"; the random part keeps two
    // writes to one file from sharing a copy.
    const QFileInfo info(path);
    const QString random = QUuid::createUuid().toString(QUuid::Id128).left(8);
    QString name = QLatin1Char('.') + info.fileName() + QStringLiteral(".tags-") + random;
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    return info.absolutePath() + QLatin1Char('/') + name;
}

} // namespace MusicTagWriter

QFuture<bool> writeID3Tags(DownloadLog &log, const MusicTagInfo &tags, const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QtFuture::makeReadyFuture(false);

    // Made absolute once, so the later steps do not depend on the working directory.
    const QString original = info.absoluteFilePath();
    const QString temporary = MusicTagWriter::temporaryPathFor(original);
    QFuture<bool> replacing =
        MediaProcessorRun::succeeded(MusicTagWriter::arguments(tags, original, temporary), MusicTagWriter::timeLimit)
            .then([original, temporary](bool written) {
                if (written)
                    return FileReplacement::replaceFile(temporary, original);
                // A failed run may have left part of a copy behind.
                QFile::remove(temporary);
                return false;
            });
    // The checksum has to wait for the replacement, since it must describe the new bytes.
    return WorkPool::then(std::move(replacing), [log = &log, original](bool replaced) {
        if (replaced)
            RewrittenFile::recordChecksum(*log, original);
        return replaced;
    });
}
