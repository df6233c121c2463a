/*
 * Fills the image's fields from an XMP packet in two passes over its properties. The first takes
 * the top-level ones, reduces each value to a text or a list and assigns it by local name.
 * Description, creator, camera and lens are taken only where the data has none yet, so the other
 * metadata must be read before this. The second pass searches the licensor properties with all
 * their nested fields for an https address, which replaces the licensor address of the first pass.
 */
#include "core/media/tagsmodule/ImageXmpFields.h"

#include "core/media/tagsmodule/ExivText.h"

#include <QRegularExpression>

#include <exiv2/exiv2.hpp>

namespace ImageMetadata {

namespace {

// A property path's top-level name: "Licensor[1]/plus:LicensorURL" belongs to "Licensor".
QString topLevelName(const std::string &tagName)
{
    const QString path = QString::fromStdString(tagName);
    const qsizetype end = path.indexOf(QRegularExpression(QStringLiteral("[\\[/]")));
    return end < 0 ? path : path.left(end);
}

bool isTopLevel(const Exiv2::Xmpdatum &datum)
{
    // An index or a nested field makes the path longer than its top-level name, so the parts of
    // structures and arrays fail this test and only their heads pass.
    return topLevelName(datum.tagName()) == QString::fromStdString(datum.tagName());
}

// A property's value as text (a language alternative gives its default language, else its first)
// or as a list of texts (a bag or sequence of plain items). A structure is neither.
struct PropertyValue
{
    std::optional<QString> text;
    std::optional<QStringList> list;
};

PropertyValue valueOf(const Exiv2::Xmpdatum &datum)
{
    PropertyValue result;
    const Exiv2::Value &value = datum.value();
    switch (value.typeId()) {
    case Exiv2::langAlt: {
        const auto &alternatives = static_cast<const Exiv2::LangAltValue &>(value).value_;
        const auto standard = alternatives.find("x-default");
        // Without a default language, the first entry in the map's own order is taken, which need
        // not be the packet's order. With no entries at all the text stays absent.
        if (standard != alternatives.end())
            result.text = QString::fromStdString(standard->second);
        else if (!alternatives.empty())
            result.text = QString::fromStdString(alternatives.begin()->second);
        break;
    }
    case Exiv2::xmpText: {
        // The head of a structure has the xmpText type too, and only its struct mark tells it
        // apart. It leaves here with neither text nor list.
        const auto *xmp = dynamic_cast<const Exiv2::XmpValue *>(&value);
        if (!xmp || xmp->xmpStruct() != Exiv2::XmpValue::xsStruct)
            result.text = QString::fromStdString(value.toString());
        break;
    }
    case Exiv2::xmpBag:
    case Exiv2::xmpSeq:
    case Exiv2::xmpAlt: {
        QStringList items;
        for (long n = 0; n < value.count(); ++n)
            items += QString::fromStdString(value.toString(n));
        // An array without items gives an empty list, not an absent one, so whoever takes its
        // front must check for that first.
        result.list = items;
        break;
    }
    default:
        break;
    }
    return result;
}

// The text of every field of a property, structures and arrays of structures included.
QString fieldsText(const Exiv2::XmpData &xmp, const Exiv2::Xmpdatum &property)
{
    const QString name = QString::fromStdString(property.tagName());
    QStringList texts;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        if (datum.groupName() != property.groupName())
            continue;
        // The bracket or slash after the name keeps out properties that merely begin alike: for
        // "Licensor", the path "Licensor[1]/plus:LicensorURL" counts and "LicensorURL" does not.
        const QString path = QString::fromStdString(datum.tagName());
        if (path == name || path.startsWith(name + u'[') || path.startsWith(name + u'/'))
            texts += QString::fromStdString(datum.toString());
    }
    // The line feed keeps neighbouring fields apart: the address pattern in readXmpFields() stops
    // at white space, so a match cannot run on into the next field.
    return texts.join(u'\n');
}

// Where several properties share a local name, the last one decides for the statement, licensor,
// asset and title fields, while the fields checked against the data keep the first value they get.
// A creator list of "Ann" and "Ben" gives "Ann".
void readFirstPass(const Exiv2::Xmpdatum &datum, EXIFData &data)
{
    const QString name = QString::fromStdString(datum.tagName());
    const PropertyValue value = valueOf(datum);
    if (name == u"WebStatement")
        data.webStatement = value.text;
    else if (name == u"LicensorURL")
        data.licensorURL = value.text;
    else if (name == u"AssetID")
        data.assetId = value.text;
    else if (name == u"description" && !data.description)
        data.description = value.text;
    else if (name == u"creator" && !data.creator)
        data.creator = value.text ? value.text
            : value.list && !value.list->isEmpty() ? std::optional(value.list->front())
                                                   : std::nullopt;
    else if (name == u"title" && value.text)
        data.title = value.text;
    else if (name == u"Make" && !data.cameraMake)
        data.cameraMake = ExivText::nonEmpty(value.text);
    else if (name == u"Model" && !data.cameraModel)
        data.cameraModel = ExivText::nonEmpty(value.text);
    else if (name == u"LensModel" && !data.lensModel)
        data.lensModel = ExivText::nonEmpty(value.text);
}

} // namespace

void readXmpFields(const Exiv2::XmpData &xmp, EXIFData &data)
{
    // This pass must end before the licensor search starts: a LicensorURL further on in the packet
    // would otherwise overwrite the address found there.
    for (const Exiv2::Xmpdatum &datum : xmp)
        if (isTopLevel(datum))
            readFirstPass(datum, data);

    // An address inside a licensor structure names the licensor better than a bare LicensorURL;
    // only https addresses count.
    static const QRegularExpression secureAddress(QStringLiteral("https://[^\"\\s,]+"));
    for (const Exiv2::Xmpdatum &datum : xmp) {
        // The exact comparison picks only the head of a licensor property; fieldsText() then
        // gathers the fields beneath it.
        const std::string name = datum.tagName();
        if (name != "Licensor" && name != "licensor")
            continue;
        // The first address in the joined text is taken. Without one, the value from the first
        // pass stands.
        const QRegularExpressionMatch match = secureAddress.match(fieldsText(xmp, datum));
        if (match.hasMatch())
            data.licensorURL = match.captured();
    }
}

} // namespace ImageMetadata
