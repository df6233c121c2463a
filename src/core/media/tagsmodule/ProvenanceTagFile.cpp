#include "core/media/tagsmodule/Exiv2Setup.h"
#include "core/media/tagsmodule/TagFiles.h"

#include <exiv2/exiv2.hpp>

#include <string>

namespace {

const std::string prefix = "crvt-src:";

bool isTagName(const std::string &name)
{
    return name == "description" || name == "UserComment";
}

bool startsWithPrefix(const std::string &text)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A top-level property holding one text: a plain text, or the default text of a language
// alternative (what dc:description and exif:UserComment are).
bool isTopLevelText(const Exiv2::Xmpdatum &datum)
{
    const std::string name = datum.tagName();
    if (name.find_first_of("/[") != std::string::npos)
        return false;
    return datum.typeId() == Exiv2::xmpText || datum.typeId() == Exiv2::langAlt;
}

std::optional<QString> xmpTag(const Exiv2::XmpData &xmp)
{
    for (const Exiv2::Xmpdatum &datum : xmp) {
        if (!isTagName(datum.tagName()) || !isTopLevelText(datum))
            continue;
        const std::string text = datum.toString(0);
        if (startsWithPrefix(text))
            return QString::fromStdString(text.substr(prefix.size()));
    }
    return std::nullopt;
}

std::optional<QString> exifTag(const Exiv2::ExifData &exif)
{
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Photo.UserComment"));
    if (it == exif.end())
        return std::nullopt;
    const auto *comment = dynamic_cast<const Exiv2::CommentValue *>(&it->value());
    if (!comment)
        return std::nullopt;
    std::string text = comment->comment();
    // The field is often padded to a fixed size with NULs, which are no part of the text.
    text = text.substr(0, text.find('\0'));
    if (!startsWithPrefix(text))
        return std::nullopt;
    return QString::fromStdString(text.substr(prefix.size()));
}

std::optional<QString> iptcTag(const Exiv2::IptcData &iptc)
{
    const auto it = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption"));
    if (it == iptc.end())
        return std::nullopt;
    const std::string caption = it->toString();
    const std::string::size_type at = caption.find(prefix);
    if (at == std::string::npos)
        return std::nullopt;
    return QString::fromStdString(caption.substr(at + prefix.size())).trimmed();
}

// The EXIF comment is stored as ASCII where it can be, and as UCS-2 otherwise.
std::string commentValue(const QString &tag)
{
    bool ascii = true;
    for (const QChar c : tag)
        ascii = ascii && c.unicode() < 0x80;
    return std::string(ascii ? "charset=Ascii " : "charset=Unicode ") + tag.toStdString();
}

bool rewrite(const QString &path, const QString &value)
{
    const std::unique_ptr<Exiv2::Image> image = ImageMetadata::openPlainImage(path);
    if (!image.get())
        return false;
    image->readMetadata();
    const QString tag = QString::fromStdString(prefix) + value;
    image->exifData()["Exif.Photo.UserComment"] = commentValue(tag);
    // An older tag kept in the XMP would be found before the new comment: it takes the new value.
    for (Exiv2::Xmpdatum &datum : image->xmpData()) {
        if (!isTagName(datum.tagName()) || !isTopLevelText(datum) || !startsWithPrefix(datum.toString(0)))
            continue;
        if (datum.typeId() == Exiv2::langAlt)
            datum.setValue("lang=\"x-default\" " + tag.toStdString());
        else
            datum.setValue(tag.toStdString());
    }
    image->writeMetadata();
    return true;
}

} // namespace

namespace TagFiles {

std::optional<QString> readProvenanceTag(const QString &path)
{
    ImageMetadata::prepareExiv2();
    try {
        const std::unique_ptr<Exiv2::Image> image = ImageMetadata::openPlainImage(path);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        // The EXIF comment is not presented as XMP here, so it is read in its own place.
        if (auto tag = xmpTag(image->xmpData()))
            return tag;
        if (auto tag = exifTag(image->exifData()))
            return tag;
        return iptcTag(image->iptcData());
    } catch (...) {
        // Unreadable or damaged metadata means no tag; exiv2 reports both by throwing.
        return std::nullopt;
    }
}

bool canWriteExif(const QString &path)
{
    ImageMetadata::prepareExiv2();
    try {
        const std::unique_ptr<Exiv2::Image> image = ImageMetadata::openPlainImage(path);
        return image.get() && image->checkMode(Exiv2::mdExif) == Exiv2::amReadWrite;
    } catch (...) {
        return false;
    }
}

bool rewriteProvenanceTag(const QString &path, const QString &value)
{
    ImageMetadata::prepareExiv2();
    try {
        return rewrite(path, value);
    } catch (...) {
        return false;
    }
}

} // namespace TagFiles
