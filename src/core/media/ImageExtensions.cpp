/*
 * Holds the fixed sets of image and audio extensions, each built on first use and shared by later
 * callers.
 */
#include "core/media/ImageMetadata.h"

namespace ImageMetadata {

const QSet<QString> &imageExtensions()
{
    // Initialisation of a local static is thread-safe, and the set lives until the program ends,
    // so callers may hold the reference.
    static const QSet<QString> extensions{
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("tiff"),
        QStringLiteral("tif"), QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("bmp"), QStringLiteral("gif"),  QStringLiteral("psd"),  QStringLiteral("raw"),
        QStringLiteral("cr2"), QStringLiteral("cr3"),  QStringLiteral("nef"),  QStringLiteral("arw"),
        QStringLiteral("dng"), QStringLiteral("exr"),
    };
    return extensions;
}

const QSet<QString> &audioExtensions()
{
    // Shares no entry with the image set; keep it so, or one extension would count as both kinds.
    static const QSet<QString> extensions{
        QStringLiteral("mp3"), QStringLiteral("m4a"),  QStringLiteral("wav"),  QStringLiteral("flac"),
        QStringLiteral("aac"), QStringLiteral("ogg"),  QStringLiteral("opus"), QStringLiteral("aiff"),
        QStringLiteral("aif"), QStringLiteral("wma"),  QStringLiteral("alac"),
    };
    return extensions;
}

} // namespace ImageMetadata
