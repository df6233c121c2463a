/*
 * Judges from a file's name, or from texts read out of the file, whether a clip is a camera
 * original, and takes a date from the name. Two helpers split the last path component at the same
 * full stop, one giving the lower-cased extension, the other the upper-cased base name, so the
 * extension and prefix tables must keep to those cases. The functions read only their arguments
 * and constant tables, so calls may come in any order. Detection stops at the first match, and no
 * match gives an empty optional.
 */
#include "core/adoption/CameraFootage.h"

#include "core/adoption/FilenameAnalysis.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace CameraFootage {

namespace {

// The platform's rule: what follows the last full stop of the last path component, unless that
// full stop starts the name (a hidden file has no extension).
QString lowerExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

QString upperBaseName(const QString &path)
{
    return ExternalFileAdoption::withoutExtension(QFileInfo(path).fileName()).toUpper();
}

bool isPhoneVideoExtension(const QString &extension)
{
    return extension == u"mov" || extension == u"mp4" || extension == u"m4v";
}

// True for an empty text, so the caller must make sure there is something to test. Only ASCII
// digits count; QChar::isDigit would also let other scripts' digits into the date.
bool isDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// Tries the extension first, then the name, where a bare prefix from the table is enough:
// "gopr0001.mp4" matches "GOPR" once upper-cased.
std::optional<SourceCategory> detectCategoryFromFile(const QString &path)
{
    static const QStringList cameraExtensions{QStringLiteral("braw"), QStringLiteral("r3d"), QStringLiteral("ari"), QStringLiteral("insv"), QStringLiteral("mts"), QStringLiteral("m2ts"), QStringLiteral("mxf"), QStringLiteral("lrf"), QStringLiteral("lrv")};
    static const QStringList cameraPrefixes{QStringLiteral("DJI_"), QStringLiteral("GOPR"), QStringLiteral("GH0"), QStringLiteral("GH1"), QStringLiteral("GX0"), QStringLiteral("GS0"), QStringLiteral("MVI_"), QStringLiteral("PXL_")};
    const QString extension = lowerExtension(path);
    if (cameraExtensions.contains(extension))
        return SourceCategory::OriginalFootage;
    const QString base = upperBaseName(path);
    for (const QString &prefix : cameraPrefixes) {
        if (base.startsWith(prefix))
            return SourceCategory::OriginalFootage;
    }
    if (base.startsWith(u"VID_")) {
        // Looks at up to eight characters after "VID_": "VID_20240131_1015" gives "20240131" and
        // passes, "VID_HOLIDAY" fails at "H". Underscores pass too, and a shorter rest is judged
        // by the characters it has.
        const QStringView rest = QStringView(base).mid(4, 8);
        if (std::all_of(rest.begin(), rest.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'_'; }))
            return SourceCategory::OriginalFootage;
    }
    // "IMG_" also names still pictures, so the extension decides: "IMG_0012.MOV" counts,
    // "IMG_0012.JPG" does not.
    if (base.startsWith(u"IMG_") && isPhoneVideoExtension(extension))
        return SourceCategory::OriginalFootage;
    if (base.startsWith(u"PRO_VID_"))
        return SourceCategory::OriginalFootage;
    return std::nullopt;
}

std::optional<QString> extractFilenameDate(const QString &path)
{
    static const QStringList datePrefixes{QStringLiteral("DJI_"), QStringLiteral("PXL_"), QStringLiteral("VID_"), QStringLiteral("PRO_VID_")};
    const QString base = upperBaseName(path);
    for (const QString &prefix : datePrefixes) {
        // Without the length test "DJI_0001" would pass isDigits with its four digits and give
        // "0001--".
        if (!base.startsWith(prefix) || base.size() - prefix.size() < 8)
            continue;
        const QStringView digits = QStringView(base).mid(prefix.size(), 8);
        if (!isDigits(digits))
            continue;
        // "PXL_20240131_101530" arrives here as "20240131" and is cut 4, 2 and 2 into
        // "2024-01-31".
        return digits.left(4).toString() + u'-' + digits.mid(4, 2).toString() + u'-' + digits.mid(6, 2).toString();
    }
    return std::nullopt;
}

std::optional<SourceCategory> detectCategoryFromMetadata(const QString &make, const QString &encoder,
                                                         const QString &handlerName, const QString &camera,
                                                         const QString &path)
{
    // These are looked for inside longer texts, so "canon" matches a make of "Canon Inc."; they
    // must be lower case, as the texts are lowered first.
    static const QStringList makerWords{QStringLiteral("canon"),    QStringLiteral("nikon"),   QStringLiteral("sony"),     QStringLiteral("panasonic"), QStringLiteral("fujifilm"), QStringLiteral("olympus"),
                                        QStringLiteral("blackmagic"), QStringLiteral("arri"),  QStringLiteral("red digital cinema"), QStringLiteral("leica"), QStringLiteral("hasselblad"),
                                        QStringLiteral("insta360"), QStringLiteral("ricoh"),   QStringLiteral("samsung"),  QStringLiteral("lg"),        QStringLiteral("motorola"), QStringLiteral("xiaomi"),
                                        QStringLiteral("oppo"),     QStringLiteral("oneplus"), QStringLiteral("huawei"),   QStringLiteral("google")};
    static const QStringList codecWords{QStringLiteral("prores"), QStringLiteral("dnxhd"), QStringLiteral("dnxhr")};
    const QString lowMake = make.toLower();
    const QString lowEncoder = encoder.toLower();
    const QString lowCamera = camera.toLower();
    const QString extension = lowerExtension(path);
    // QString::contains finds the empty text everywhere; an empty value must match nothing.
    const auto holds = [](const QString &text, const QString &word) { return !text.isEmpty() && text.contains(word); };

    // One hit is enough. Maker words are looked for in both make and camera, codec words only in
    // the encoder. "apple" must be the whole make and also needs a phone video extension.
    const bool original = holds(handlerName.toLower(), QStringLiteral("gopro")) || holds(lowEncoder, QStringLiteral("dji"))
        || holds(lowMake, QStringLiteral("dji")) || (lowMake == u"apple" && isPhoneVideoExtension(extension))
        || std::any_of(makerWords.begin(), makerWords.end(),
                       [&](const QString &word) { return holds(lowMake, word) || holds(lowCamera, word); })
        || std::any_of(codecWords.begin(), codecWords.end(), [&](const QString &word) { return holds(lowEncoder, word); })
        || extension == u"mxf";
    if (original)
        return SourceCategory::OriginalFootage;
    return std::nullopt;
}

} // namespace CameraFootage
