/*
 * Builds the command that makes the media processor write one frame as a PNG, runs it and reads
 * the picture back into memory. grab passes the result of arguments to MediaProcessorRun and
 * chains the reading to its outcome through WorkPool. The overloads without a Frame forward to the
 * full ones with the poster's defaults.
 */
#include "core/media/PosterFrame.h"

#include "core/base/WorkPool.h"
#include "core/media/MediaProcessorRun.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace PosterFrame {

QStringList arguments(const QString &input, const QString &output)
{
    return arguments(input, output, Frame());
}

QStringList arguments(const QString &input, const QString &output, const Frame &frame)
{
    // The single quotes keep the commas inside min() from ending the filter. A 1920 x 1080 input
    // gives 480 x 270, while a 320 x 180 one keeps its size.
    const QString scale = QStringLiteral("scale=w='min(%1,iw)':h='min(%2,ih)':force_original_aspect_ratio=decrease")
                              .arg(frame.maxWidth)
                              .arg(frame.maxHeight);
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                     QStringLiteral("-loglevel"), QStringLiteral("error")};
    // An attached cover picture is a single frame that any seek skips past.
    if (!frame.coverArt)
        args << QStringLiteral("-ss") << QString::number(frame.atSeconds, 'f', 1);
    // "V" matches only video streams that are not attached pictures; "v" admits those too.
    return args + QStringList{
            QStringLiteral("-i"), input,
            QStringLiteral("-map"), frame.coverArt ? QStringLiteral("0:v:0") : QStringLiteral("0:V:0"),
            QStringLiteral("-frames:v"), QStringLiteral("1"),
            QStringLiteral("-vf"), scale,
            QStringLiteral("-f"), QStringLiteral("image2"),
            QStringLiteral("-c:v"), QStringLiteral("png"),
            QStringLiteral("-y"), output};
}

QFuture<QByteArray> grab(const QString &path)
{
    return grab(path, Frame());
}

QFuture<QByteArray> grab(const QString &path, const Frame &frame)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QtFuture::makeReadyFuture(QByteArray());
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid())
        return QtFuture::makeReadyFuture(QByteArray());

    const QString output = folder->filePath(QStringLiteral("poster.png"));
    // The callback's copy of `folder` keeps the temporary directory from being deleted before the
    // PNG is read.
    return WorkPool::then(MediaProcessorRun::succeeded(arguments(info.absoluteFilePath(), output, frame), timeLimit),
                          [folder, output](bool made) {
                              QFile file(output);
                              if (!made || !file.open(QIODevice::ReadOnly))
                                  return QByteArray();
                              return file.readAll();
                          });
}

} // namespace PosterFrame
