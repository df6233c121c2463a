/*
 * Decides by name alone whether a file counts as media, without touching the disk. One
 * hand-ordered list is the source of the lookup set, and a name is tested by cutting out its
 * lower-cased extension and looking that up in the set.
 */
#include "core/media/MediaExtensions.h"

namespace MediaExtensions {

const QStringList &ordered()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList list = {
        QStringLiteral("mp4"),  QStringLiteral("mkv"),  QStringLiteral("webm"), QStringLiteral("mov"),
        QStringLiteral("mp3"),  QStringLiteral("m4a"),  QStringLiteral("wav"),  QStringLiteral("aac"),
        QStringLiteral("flac"), QStringLiteral("ogg"),  QStringLiteral("avi"),  QStringLiteral("mxf"),
        QStringLiteral("m4v"),  QStringLiteral("ts"),   QStringLiteral("wmv"),  QStringLiteral("mpg"),
        QStringLiteral("mpeg"), QStringLiteral("3gp"),  QStringLiteral("opus"), QStringLiteral("mka"),
        QStringLiteral("mp2"),  QStringLiteral("vob"),  QStringLiteral("flv"),  QStringLiteral("f4v"),
        QStringLiteral("asf"),  QStringLiteral("r3d"),  QStringLiteral("braw"), QStringLiteral("dng"),
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("tiff"),
        QStringLiteral("tif"),  QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("bmp"),  QStringLiteral("gif"),  QStringLiteral("psd"),  QStringLiteral("raw"),
        QStringLiteral("cr2"),  QStringLiteral("cr3"),  QStringLiteral("nef"),  QStringLiteral("arw"),
        QStringLiteral("exr"),
    };
    return list;
}

const QSet<QString> &mediaExtensions()
{
    // Filled from the list, so an extension added there is matched here too.
    static const QSet<QString> set(ordered().cbegin(), ordered().cend());
    return set;
}

QString lowerExtension(const QString &fileName)
{
    // Without a slash this is -1, so the check below compares the dot with 0; in "a.b/clip" the
    // dot (1) lies before the slash (3), so a folder's dot gives no extension.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name whose only dot starts it (".mp4", ".profile") is a hidden file without an extension.
    if (dot < 0 || dot <= slash + 1)
        return {};
    return fileName.mid(dot + 1).toLower();
}

bool isMediaFile(const QString &fileName)
{
    // A name without an extension gives an empty string, which the set does not hold.
    return mediaExtensions().contains(lowerExtension(fileName));
}

} // namespace MediaExtensions
