#include "core/media/FileNameParts.h"
#include "core/media/tagsmodule/Exiv2Setup.h"
#include "core/media/tagsmodule/ExivText.h"
#include "core/media/tagsmodule/ImageXmpFields.h"
#include "core/media/tagsmodule/TagFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ImageMetadata {

namespace {

using ExivText::decoded;

const Exiv2::Exifdatum *exifEntry(const Exiv2::ExifData &exif, const char *key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it != exif.end() ? &*it : nullptr;
}

std::optional<QString> exifText(const Exiv2::ExifData &exif, const char *key)
{
    if (const Exiv2::Exifdatum *datum = exifEntry(exif, key))
        return decoded(datum->toString());
    return std::nullopt;
}

// A number's plain decimal text: as few digits as tell the value apart, never an exponent (an
// exposure of 1/250 s reads "0.004").
QString decimalText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> numberAt(const Exiv2::Value &value, long n)
{
    switch (value.typeId()) {
    case Exiv2::unsignedRational:
    case Exiv2::signedRational: {
        const Exiv2::Rational r = value.toRational(n);
        if (r.second == 0)
            return std::nullopt;
        return double(r.first) / double(r.second);
    }
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble: {
        const double number = value.toFloat(n);
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Numbers become their decimal text; anything else stored there keeps its own text.
std::optional<QString> exifNumberText(const Exiv2::ExifData &exif, const char *key)
{
    const Exiv2::Exifdatum *datum = exifEntry(exif, key);
    if (!datum || datum->count() == 0)
        return std::nullopt;
    if (const auto number = numberAt(datum->value(), 0))
        return decimalText(*number);
    return decoded(datum->toString(0));
}

// Degrees, minutes and seconds as one unsigned number of degrees; the hemisphere is not read.
std::optional<QString> gpsDegrees(const Exiv2::ExifData &exif, const char *key)
{
    const Exiv2::Exifdatum *datum = exifEntry(exif, key);
    if (!datum || datum->count() == 0)
        return std::nullopt;
    double degrees = 0;
    double unit = 1;
    for (long n = 0; n < std::min<long>(datum->count(), 3); ++n, unit *= 60) {
        const auto part = numberAt(datum->value(), n);
        if (!part)
            return std::nullopt;
        degrees += *part / unit;
    }
    return decimalText(degrees);
}

// Every dataset of an IPTC record entry, in file order (By-line and Keywords repeat).
QStringList iptcTexts(const Exiv2::IptcData &iptc, const char *key)
{
    const Exiv2::IptcKey wanted(key);
    QStringList texts;
    for (const Exiv2::Iptcdatum &datum : iptc)
        if (datum.tag() == wanted.tag() && datum.record() == wanted.record())
            texts += decoded(datum.toString());
    return texts;
}

std::optional<QString> first(const QStringList &texts)
{
    return texts.isEmpty() ? std::nullopt : std::optional(texts.front());
}

struct CaptureDate
{
    QString display; // "MMM d, yyyy" in the user's locale
    QString iso;     // "yyyy-MM-dd"
};

// An EXIF original date ("yyyy:MM:dd HH:mm:ss") read in the user's locale and time zone; a text
// that does not parse but begins with four number characters gives that year in both fields.
std::optional<CaptureDate> captureDate(const QString &dateTimeOriginal)
{
    const QString format = QStringLiteral("yyyy:MM:dd HH:mm:ss");
    QDate date = QDateTime::fromString(dateTimeOriginal, format).date();
    // A wall-clock time that the local zone skips (a spring-forward hour) is still that day.
    if (!date.isValid() && dateTimeOriginal.size() > 10 && dateTimeOriginal.at(10) == u' '
        && QTime::fromString(dateTimeOriginal.mid(11), QStringLiteral("HH:mm:ss")).isValid())
        date = QDate::fromString(dateTimeOriginal.left(10), QStringLiteral("yyyy:MM:dd"));
    if (date.isValid())
        return CaptureDate{QLocale().toString(date, QStringLiteral("MMM d, yyyy")),
                           date.toString(QStringLiteral("yyyy-MM-dd"))};

    const QString year = dateTimeOriginal.left(4);
    if (year.size() == 4 && FileNameParts::allNumbers(year))
        return CaptureDate{year, year};
    return std::nullopt;
}

void readIptc(const Exiv2::IptcData &iptc, EXIFData &data)
{
    data.description = first(iptcTexts(iptc, "Iptc.Application2.Caption"));
    data.creator = first(iptcTexts(iptc, "Iptc.Application2.Byline"));
    data.credit = first(iptcTexts(iptc, "Iptc.Application2.Credit"));
    data.copyright = first(iptcTexts(iptc, "Iptc.Application2.Copyright"));
    const QStringList keywords = iptcTexts(iptc, "Iptc.Application2.Keywords");
    if (!keywords.isEmpty())
        data.keywords = keywords;
}

void readTiff(const Exiv2::ExifData &exif, EXIFData &data)
{
    if (!data.creator)
        data.creator = exifText(exif, "Exif.Image.Artist");
    if (!data.description)
        data.description = exifText(exif, "Exif.Image.ImageDescription");
    if (!data.copyright)
        data.copyright = exifText(exif, "Exif.Image.Copyright");
    data.cameraMake = ExivText::nonEmpty(exifText(exif, "Exif.Image.Make"));
    data.cameraModel = ExivText::nonEmpty(exifText(exif, "Exif.Image.Model"));
}

void readExif(const Exiv2::ExifData &exif, EXIFData &data)
{
    data.lensModel = ExivText::nonEmpty(exifText(exif, "Exif.Photo.LensModel"));
    data.exposureTime = exifNumberText(exif, "Exif.Photo.ExposureTime");
    data.fNumber = exifNumberText(exif, "Exif.Photo.FNumber");
    data.iso = exifNumberText(exif, "Exif.Photo.ISOSpeedRatings");
    if (const auto original = exifText(exif, "Exif.Photo.DateTimeOriginal")) {
        if (const auto date = captureDate(*original)) {
            data.dateTaken = date->display;
            data.dateTakenISO = date->iso;
        }
    }
    data.gpsLatitude = gpsDegrees(exif, "Exif.GPSInfo.GPSLatitude");
    data.gpsLongitude = gpsDegrees(exif, "Exif.GPSInfo.GPSLongitude");
}

} // namespace

} // namespace ImageMetadata

namespace TagFiles {

std::optional<ImageMetadata::EXIFData> readImageMetadata(const QString &path)
{
    ImageMetadata::prepareExiv2();
    // A plain file, never exiv2's own opener: that one would fetch a path that reads like a web
    // address over the network.
    std::unique_ptr<Exiv2::Image> image;
    try {
        image = ImageMetadata::openPlainImage(QFileInfo(path).absoluteFilePath());
        if (!image)
            return std::nullopt;
        image->readMetadata();
    } catch (const std::exception &) {
        return std::nullopt;
    }

    ImageMetadata::EXIFData data;
    // A damaged entry ends the reading there; what was read before it stands.
    try {
        ImageMetadata::readIptc(image->iptcData(), data);
        ImageMetadata::readTiff(image->exifData(), data);
        ImageMetadata::readExif(image->exifData(), data);
        ImageMetadata::readXmpFields(image->xmpData(), data);
    } catch (const std::exception &) {
    }
    return data;
}

} // namespace TagFiles
