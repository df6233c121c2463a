/*
 * Checks what the metadata reader returns for JPEGs that each test builds with exiv2 and then
 * reads back from disk. The fixture prepares exiv2, fixes the locale and offers helpers that fill
 * EXIF, IPTC and XMP entries before a single write. The tests then cover the order of precedence
 * between the three sources, the forms a date can take, and the difference between an image
 * without metadata and a file that is no image.
 */
#include "core/media/tagsmodule/Exiv2Setup.h"
#include "core/media/ImageMetadataReader.h"

#include "TempHome.h"

#include <QFile>
#include <QLocale>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <functional>

using namespace ImageMetadata;

namespace {

// The three metadata sets a test fills before they are written to the image together.
struct ImageEntries
{
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

class ImageMetadataReaderTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        prepareExiv2();
        // The default locale is shared by the whole process, so the current one is kept here and
        // put back in TearDown. English (United States) is what makes the display date come out as
        // "Jul 4, 2021" on every machine.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        TempHomeTest::TearDown();
    }

    // A small JPEG made by exiv2, with the entries `fill` sets written into it.
    QString imageWith(const QString &name, const std::function<void(ImageEntries &)> &fill = {})
    {
        const QString path = homePath(name);
        auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, path.toStdString());
        ImageEntries entries;
        // Calling an empty std::function throws, so an image without a fill callback skips the
        // call and is written with three empty sets.
        if (fill)
            fill(entries);
        image->setExifData(entries.exif);
        image->setIptcData(entries.iptc);
        image->setXmpData(entries.xmp);
        image->writeMetadata();
        return path;
    }

    static void addIptc(Exiv2::IptcData &iptc, const char *key, const char *text)
    {
        Exiv2::StringValue value(text);
        // Adding, unlike assigning through the index operator, keeps an earlier entry of a
        // repeatable dataset, which is how one image gets two bylines and two keywords. exiv2
        // stores a clone, so the local value may go out of scope.
        iptc.add(Exiv2::IptcKey(key), &value);
    }

    static void addRationals(Exiv2::ExifData &exif, const char *key, const char *rationals)
    {
        Exiv2::URationalValue value;
        // The text holds space-separated fractions, so "33/1 52/1 3024/100" becomes three unsigned
        // rationals: degrees, minutes and seconds.
        value.read(rationals);
        exif.add(Exiv2::ExifKey(key), &value);
    }

    // A bag of licensor structures, one field set per structure.
    static void addLicensors(Exiv2::XmpData &xmp, const std::vector<std::pair<const char *, const char *>> &fields)
    {
        Exiv2::XmpTextValue bag("");
        bag.setXmpArrayType(Exiv2::XmpValue::xaBag);
        // The bag has to exist before its items, because the indexed paths below need a parent
        // array.
        xmp.add(Exiv2::XmpKey("Xmp.plus.Licensor"), &bag);
        // XMP array positions start at 1. Two pairs named LicensorName and LicensorURL become
        // Licensor[1]/plus:LicensorName and Licensor[2]/plus:LicensorURL, so they land in separate
        // structures.
        int index = 1;
        for (const auto &[field, text] : fields)
            xmp["Xmp.plus.Licensor[" + std::to_string(index++) + "]/plus:" + field] = text;
    }

    QLocale m_locale;
};

} // namespace

TEST_F(ImageMetadataReaderTest, IptcComesBeforeTiffAndXmpAndEveryDictionaryIsRead)
{
    // exiv2 can only build a key such as Xmp.GettyImagesGIFT.AssetID once the prefix is
    // registered, so this has to come before the callback runs.
    Exiv2::XmpProperties::registerNs("http://xmp.gettyimages.com/gift/1.0/", "GettyImagesGIFT");
    const QString path = imageWith(QStringLiteral("full.jpg"), [](ImageEntries &e) {
        // The two escaped bytes are the UTF-8 form of an accented e. The expected description
        // below holds the single character, so the caption must be decoded as UTF-8.
        addIptc(e.iptc, "Iptc.Application2.Caption", "Caf\xc3\xa9 at dawn");
        addIptc(e.iptc, "Iptc.Application2.Byline", "Ana Ruiz");
        addIptc(e.iptc, "Iptc.Application2.Byline", "Ben Ode");
        addIptc(e.iptc, "Iptc.Application2.Credit", "Agency / Ana Ruiz");
        addIptc(e.iptc, "Iptc.Application2.Copyright", "(c) 2021 Ana Ruiz");
        addIptc(e.iptc, "Iptc.Application2.Keywords", "harbour");
        addIptc(e.iptc, "Iptc.Application2.Keywords", "dawn");

        e.exif["Exif.Image.Artist"] = "TIFF artist";
        e.exif["Exif.Image.ImageDescription"] = "TIFF description";
        e.exif["Exif.Image.Copyright"] = "TIFF copyright";
        e.exif["Exif.Image.Make"] = "";
        e.exif["Exif.Image.Model"] = "X100V";
        e.exif["Exif.Photo.LensModel"] = "23mm F2";
        e.exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        e.exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        // The cast selects exiv2's assignment for unsigned 16-bit values, so the speed is stored
        // as a short.
        e.exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
        e.exif["Exif.Photo.DateTimeOriginal"] = "2021:07:04 18:30:00";
        addRationals(e.exif, "Exif.GPSInfo.GPSLatitude", "33/1 52/1 3024/100");
        e.exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
        addRationals(e.exif, "Exif.GPSInfo.GPSLongitude", "151/1 12/1 36/1");
        e.exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";

        // The lang=x-default part is exiv2's notation for the language of the text and not part of
        // it, which is why the title is expected back without it.
        e.xmp["Xmp.dc.description"] = "lang=x-default XMP description";
        e.xmp["Xmp.dc.creator"] = "XMP creator";
        e.xmp["Xmp.dc.title"] = "lang=x-default Harbour at dawn";
        e.xmp["Xmp.tiff.Make"] = "FUJIFILM";
        e.xmp["Xmp.tiff.Model"] = "XMP model";
        e.xmp["Xmp.xmpRights.WebStatement"] = "https://example.com/rights";
        e.xmp["Xmp.GettyImagesGIFT.AssetID"] = "1234567";
        e.xmp["Xmp.plus.LicensorURL"] = "https://example.com/plain-licensor";
        // The address sits in the second structure, so a reader that stopped at the first would
        // miss it and fall back to the plain LicensorURL set above.
        addLicensors(e.xmp, {{"LicensorName", "Agency"},
                             {"LicensorURL", "https://agency.example/licence?id=7, more"}});
    });

    const auto data = readMetadata(path);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->description, QStringLiteral("Caf\u00e9 at dawn"));
    // Of the two bylines only the first is returned, while the keywords below come back as a full
    // list in their stored order.
    EXPECT_EQ(data->creator, QStringLiteral("Ana Ruiz"));
    EXPECT_EQ(data->credit, QStringLiteral("Agency / Ana Ruiz"));
    EXPECT_EQ(data->copyright, QStringLiteral("(c) 2021 Ana Ruiz"));
    EXPECT_EQ(data->keywords, (QStringList{QStringLiteral("harbour"), QStringLiteral("dawn")}));
    // An empty TIFF make gives way to the XMP make; a TIFF model is kept.
    EXPECT_EQ(data->cameraMake, QStringLiteral("FUJIFILM"));
    EXPECT_EQ(data->cameraModel, QStringLiteral("X100V"));
    EXPECT_EQ(data->lensModel, QStringLiteral("23mm F2"));
    // The exposure is given as a decimal and not as a fraction: 1/250 is 0.004. In the same way
    // 28/10 becomes 2.8.
    EXPECT_EQ(data->exposureTime, QStringLiteral("0.004"));
    EXPECT_EQ(data->fNumber, QStringLiteral("2.8"));
    EXPECT_EQ(data->iso, QStringLiteral("400"));
    EXPECT_EQ(data->dateTaken, QStringLiteral("Jul 4, 2021"));
    EXPECT_EQ(data->dateTakenISO, QStringLiteral("2021-07-04"));
    EXPECT_EQ(data->title, QStringLiteral("Harbour at dawn"));
    EXPECT_EQ(data->webStatement, QStringLiteral("https://example.com/rights"));
    EXPECT_EQ(data->assetId, QStringLiteral("1234567"));
    // The address inside the licensor structure wins, cut at the first comma.
    EXPECT_EQ(data->licensorURL, QStringLiteral("https://agency.example/licence?id=7"));

    // A southern latitude reads as its unsigned size.
    ASSERT_TRUE(data->gpsLatitude && data->gpsLongitude);
    EXPECT_FALSE(data->gpsLatitude->startsWith(u'-'));
    // 33 degrees, 52 minutes and 30.24 seconds make about 33.8750667. The tight tolerance means
    // the text must carry enough decimals, since rounding to six places would already fail.
    EXPECT_NEAR(data->gpsLatitude->toDouble(), 33 + 52 / 60.0 + 30.24 / 3600, 1e-9);
    EXPECT_NEAR(data->gpsLongitude->toDouble(), 151.21, 1e-9);
}

TEST_F(ImageMetadataReaderTest, TiffAndXmpFillWhatIptcLeavesOpen)
{
    const QString path = imageWith(QStringLiteral("fallbacks.jpg"), [](ImageEntries &e) {
        e.exif["Exif.Image.Artist"] = "TIFF artist";
        e.exif["Exif.Image.Copyright"] = "TIFF copyright";
        e.xmp["Xmp.dc.description"] = "lang=x-default XMP description";
        // Each read call appends one item to the sequence, so the order of the calls is the order
        // of the creators.
        Exiv2::XmpArrayValue creators(Exiv2::xmpSeq);
        creators.read("XMP first");
        creators.read("XMP second");
        e.xmp.add(Exiv2::XmpKey("Xmp.dc.creator"), &creators);
        e.xmp["Xmp.exifEX.LensModel"] = "XMP lens";
        // An http address in the licensor structure is not taken; the plain LicensorURL stands.
        e.xmp["Xmp.plus.LicensorURL"] = "https://example.com/plain-licensor";
        addLicensors(e.xmp, {{"LicensorURL", "http://agency.example/licence"}});
    });

    const auto data = readMetadata(path);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->creator, QStringLiteral("TIFF artist"));
    EXPECT_EQ(data->copyright, QStringLiteral("TIFF copyright"));
    EXPECT_EQ(data->description, QStringLiteral("XMP description"));
    EXPECT_EQ(data->lensModel, QStringLiteral("XMP lens"));
    EXPECT_EQ(data->licensorURL, QStringLiteral("https://example.com/plain-licensor"));
    // Fields that no source supplies stay unset.
    EXPECT_FALSE(data->credit);
    EXPECT_FALSE(data->keywords);
    EXPECT_FALSE(data->cameraMake);

    // Without a TIFF artist the XMP sequence is reached at last, and its first item is the one
    // returned.
    const QString xmpCreator = imageWith(QStringLiteral("creator.jpg"), [](ImageEntries &e) {
        Exiv2::XmpArrayValue creators(Exiv2::xmpSeq);
        creators.read("XMP first");
        creators.read("XMP second");
        e.xmp.add(Exiv2::XmpKey("Xmp.dc.creator"), &creators);
    });
    EXPECT_EQ(readMetadata(xmpCreator)->creator, QStringLiteral("XMP first"));
}

TEST_F(ImageMetadataReaderTest, OriginalDatesFallBackToTheirYear)
{
    struct Case
    {
        const char *original;
        std::optional<QString> display;
        std::optional<QString> iso;
    };
    // A full date fills both fields. If month and day are unusable, as in "2021:00:00", the four
    // leading digits still give the year for both. Text that does not start with four digits, such
    // as "July 4, 2021" or "202", leaves both unset instead of passing the raw text on.
    const Case cases[] = {
        {"2021:07:04 18:30:00", QStringLiteral("Jul 4, 2021"), QStringLiteral("2021-07-04")},
        {"2021", QStringLiteral("2021"), QStringLiteral("2021")},
        {"2021:00:00 00:00:00", QStringLiteral("2021"), QStringLiteral("2021")},
        {"July 4, 2021", std::nullopt, std::nullopt},
        {"202", std::nullopt, std::nullopt},
    };
    int index = 0;
    for (const Case &c : cases) {
        const QString path = imageWith(QStringLiteral("date%1.jpg").arg(index++), [&c](ImageEntries &e) {
            e.exif["Exif.Photo.DateTimeOriginal"] = c.original;
        });
        const auto data = readMetadata(path);
        ASSERT_TRUE(data) << c.original;
        EXPECT_EQ(data->dateTaken, c.display) << c.original;
        EXPECT_EQ(data->dateTakenISO, c.iso) << c.original;
    }
}

TEST_F(ImageMetadataReaderTest, ImagesWithoutMetadataAndFilesThatAreNoImages)
{
    const auto bare = readMetadata(imageWith(QStringLiteral("bare.jpg")));
    ASSERT_TRUE(bare);
    // A readable image without metadata gives a result whose fields are all at their defaults. No
    // result at all is kept for files that cannot be read as an image, whatever their extension
    // says, and for missing ones.
    EXPECT_EQ(*bare, EXIFData{});

    EXPECT_FALSE(readMetadata(writeFile(QStringLiteral("notes.jpg"), "just some words\n")));
    EXPECT_FALSE(readMetadata(homePath(QStringLiteral("missing.jpg"))));
    // A path that reads like a web address is a file name, never fetched.
    EXPECT_FALSE(readMetadata(QStringLiteral("http://127.0.0.1:9/photo.jpg")));
}
