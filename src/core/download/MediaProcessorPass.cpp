#include "download/MediaProcessorPass.h"

#include "media/ProvenanceAddress.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// The path without the extension of its last component.
QString withoutExtension(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? path.left(dot) : path;
}

QStringList tagMetadata(const QString &provenanceAddress, const QString &videoId)
{
    return {QStringLiteral("-metadata"),
            QStringLiteral("comment=") + ProvenanceAddress::commentTag(provenanceAddress),
            QStringLiteral("-metadata"),
            QStringLiteral("description=") + ProvenanceAddress::descriptionTag(videoId)};
}

} // namespace

namespace MediaProcessorPass {

bool isVideoContainer(const QString &path)
{
    return path.endsWith(QLatin1String(".mp4")) || path.endsWith(QLatin1String(".mkv"))
        || path.endsWith(QLatin1String(".webm"));
}

bool needsCodecCheck(QualityChoice quality, const QString &path)
{
    return quality == QualityChoice::Default && isVideoContainer(path);
}

Kind decide(QualityChoice quality, const QString &path, H264Check::Verdict verdict)
{
    if (!needsCodecCheck(quality, path))
        return Kind::TagOnly;
    return verdict == H264Check::Verdict::H264 ? Kind::TagOnly : Kind::Reencode;
}

QString mp4Path(const QString &path, int attempt)
{
    if (path.endsWith(QLatin1String(".mp4")))
        return path;
    const QString base = withoutExtension(path);
    return attempt <= 1 ? base + QStringLiteral(".mp4")
                        : base + QStringLiteral(" (%1).mp4").arg(attempt);
}

QString reencodePath(const QString &path)
{
    return withoutExtension(path) + QStringLiteral("_h264.mp4");
}

QString temporaryPath(const QString &path, bool isAudio)
{
    return path + QStringLiteral(".crvt_tmp.")
        + (isAudio ? QFileInfo(path).suffix() : QStringLiteral("mp4"));
}

QStringList reencodeArguments(const QString &path, const QString &provenanceAddress,
                              const QString &videoId)
{
    QStringList arguments{
        QStringLiteral("-i"), path,
        QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-preset"), QStringLiteral("fast"),
        QStringLiteral("-crf"), QStringLiteral("18"),
        QStringLiteral("-c:a"), QStringLiteral("aac"),
        QStringLiteral("-b:a"), QStringLiteral("192k"),
        QStringLiteral("-ac"), QStringLiteral("2"),
        QStringLiteral("-ar"), QStringLiteral("48000"),
    };
    arguments << tagMetadata(provenanceAddress, videoId);
    arguments << QStringLiteral("-progress") << QStringLiteral("pipe:1") << QStringLiteral("-y")
              << reencodePath(path);
    return arguments;
}

QStringList tagArguments(const QString &path, const QString &provenanceAddress,
                         const QString &videoId, bool isAudio)
{
    QStringList arguments{QStringLiteral("-i"), path, QStringLiteral("-c"), QStringLiteral("copy")};
    arguments << tagMetadata(provenanceAddress, videoId);
    arguments << QStringLiteral("-y") << temporaryPath(path, isAudio);
    return arguments;
}

} // namespace MediaProcessorPass
