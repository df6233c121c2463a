#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Reads what an image file says about itself (caption, credit, rights, camera, capture date and
// place) from its IPTC, TIFF, EXIF, GPS and XMP metadata, never its pixels. Timeline analysis
// reads the credit of a timeline's stills; adoption reads every field of an outside image. Any
// thread, several at once; nothing is kept between calls.
namespace ImageMetadata {

// Every field is absent when the file does not give it.
struct EXIFData
{
    std::optional<QString> description;
    std::optional<QString> creator;
    std::optional<QString> credit;
    std::optional<QString> copyright;
    std::optional<QString> licensorURL;
    std::optional<QString> webStatement;
    std::optional<QString> assetId;
    std::optional<QStringList> keywords;
    std::optional<QString> title;
    std::optional<QString> dateTaken;    // "MMM d, yyyy" in the user's locale, or a bare year
    std::optional<QString> dateTakenISO; // "yyyy-MM-dd", or a bare year
    std::optional<QString> cameraMake;
    std::optional<QString> cameraModel;
    std::optional<QString> lensModel;
    std::optional<QString> iso;
    std::optional<QString> exposureTime; // seconds, as the number's plain decimal text
    std::optional<QString> fNumber;
    std::optional<QString> gpsLatitude;  // decimal degrees without hemisphere
    std::optional<QString> gpsLongitude;

    bool operator==(const EXIFData &) const = default;
};

// The metadata of the image at `path`, or nothing when the file cannot be read as an image (or
// the tags module cannot be loaded: core/media/TagsModule.h). An image without metadata gives a
// record with every field absent. Never throws.
std::optional<EXIFData> readMetadata(const QString &path);

} // namespace ImageMetadata
