/*
 * Checks that a source address can be written into an image's metadata and read back without
 * disturbing the rest of the file. The fixture changes metadata directly through exiv2, takes
 * snapshots to compare before and after a write, and looks for temporary files left in the test
 * folder. The tests cover the order in which the reader searches, files that must be refused
 * unchanged, the pages of a TIFF, the extension sets and the temporary name, and reading from
 * several threads at once.
 */
#include "../download/QStringPrinter.h"
#include "core/media/tagsmodule/Exiv2Setup.h"
#include "core/media/ImageMetadata.h"

#include "TempHome.h"
#include "TestImages.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <atomic>
#include <map>
#include <vector>

namespace {

using Change = std::function<void(Exiv2::Image &)>;

class ImageProvenanceTagTest : public TempHomeTest
{
protected:
    // Metadata set the way another program would have set it.
    static void edit(const QString &path, const Change &change)
    {
        ImageMetadata::prepareExiv2();
        const auto image = Exiv2::ImageFactory::open(path.toStdString());
        // The existing metadata has to be loaded first, because writeMetadata stores what the
        // image object holds and would otherwise drop entries that the change does not touch.
        image->readMetadata();
        change(*image);
        image->writeMetadata();
    }

    // Every metadata value but the comment and the offsets a rewrite may move.
    static std::map<std::string, std::string> otherMetadata(const QString &path)
    {
        const auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        std::map<std::string, std::string> values;
        for (const Exiv2::Exifdatum &datum : image->exifData()) {
            const std::string key = datum.key();
            if (key == "Exif.Photo.UserComment" || key == "Exif.Image.ExifTag" || key == "Exif.Image.XMLPacket"
                || key.find("Offsets") != std::string::npos)
                continue;
            values[key] = datum.toString();
        }
        // IPTC datasets can repeat under one key, so their values are joined, as in
        // "harbour;dawn;". Plain assignment would keep only the last and hide the loss of the
        // others.
        for (const Exiv2::Iptcdatum &datum : image->iptcData())
            values[datum.key()] += datum.toString() + ";";
        for (const Exiv2::Xmpdatum &datum : image->xmpData())
            values[datum.key()] = datum.toString();
        return values;
    }

    static std::string exifComment(const QString &path)
    {
        const auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        const auto it = image->exifData().findKey(Exiv2::ExifKey("Exif.Photo.UserComment"));
        // The text comes back as exiv2 prints it, with the charset marker in front, so a test can
        // check the stored encoding as well as the address.
        return it == image->exifData().end() ? std::string() : it->toString();
    }

    static void setXmpText(Exiv2::Image &image, const char *key, const char *text)
    {
        // An explicit text value keeps the string as it is. Assigning a string through the index
        // operator lets exiv2 pick the type of the property, which for dc.description is a
        // language alternative.
        Exiv2::XmpTextValue value(text);
        image.xmpData().add(Exiv2::XmpKey(key), &value);
    }

    QStringList leftovers() const
    {
        // The pattern fits the names built by retagPath, such as photo.JPG.crvt_retag.JPG. Hidden
        // files are included so that a leftover cannot escape the check.
        return QDir(homePath()).entryList({QStringLiteral("*.crvt_retag.*")}, QDir::Files | QDir::Hidden);
    }

    // A TIFF of two 2x2 grey pages, uncompressed, with distinct pixels on each.
    static QByteArray twoPageTiff()
    {
        // The header announces little-endian order and puts the first directory at offset 8. All
        // later offsets are counted from the start of the file.
        QByteArray out("II*\0\x08\0\0\0", 8);
        // The low byte goes first to match the byte order announced in the header, and u32 writes
        // its low half first for the same reason.
        const auto u16 = [&](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
        const auto u32 = [&](quint32 v) { u16(quint16(v & 0xffff)); u16(quint16(v >> 16)); };
        const auto page = [&](quint32 data, quint32 next) {
            const quint16 shorts[][2] = {{256, 2}, {257, 2}, {258, 8}, {259, 1}, {262, 1}};
            // The count must equal the entries written: five from the table and four below it.
            // TIFF wants them in ascending tag order, so a new tag has to go in its sorted place
            // and the offsets passed to page must grow by 12 for each entry added.
            u16(9);
            for (const auto &entry : shorts) {
                // An entry is 12 bytes: tag, type, count and a four-byte value field. A 16-bit
                // value fills only half of that field, so two zero bytes follow it.
                u16(entry[0]); u16(3); u32(1); u16(entry[1]); u16(0);
            }
            u16(273); u16(4); u32(1); u32(data);
            u16(277); u16(3); u32(1); u16(1); u16(0);
            u16(278); u16(3); u32(1); u16(2); u16(0);
            u16(279); u16(4); u32(1); u32(4);
            u32(next);
        };
        // A directory takes 2 + 9 * 12 + 4 = 114 bytes. The first starts at 8 and ends at 122,
        // where its four pixels go, so the next starts at 126. That one ends at 240, where its own
        // pixels follow, and its next offset of 0 closes the chain.
        page(122, 126);
        out.append(QByteArray("\x00\x40\x80\xff", 4));
        page(240, 0);
        out.append(QByteArray("\xff\x80\x40\x00", 4));
        return out;
    }
};

} // namespace

TEST(ImageExtensions, TwoSetsOfLowerCaseExtensions)
{
    // The exact sizes together with the membership checks below pin both sets completely, so
    // adding an extension means changing the number as well as the list.
    EXPECT_EQ(ImageMetadata::imageExtensions().size(), 18);
    EXPECT_EQ(ImageMetadata::audioExtensions().size(), 11);
    for (const char *ext : {"jpg", "jpeg", "png", "tiff", "tif", "webp", "heic", "heif", "bmp", "gif", "psd",
                            "raw", "cr2", "cr3", "nef", "arw", "dng", "exr"})
        EXPECT_TRUE(ImageMetadata::imageExtensions().contains(QLatin1String(ext))) << ext;
    for (const char *ext : {"mp3", "m4a", "wav", "flac", "aac", "ogg", "opus", "aiff", "aif", "wma", "alac"})
        EXPECT_TRUE(ImageMetadata::audioExtensions().contains(QLatin1String(ext))) << ext;
    // Callers lower-case first.
    EXPECT_FALSE(ImageMetadata::imageExtensions().contains(QStringLiteral("JPG")));
    EXPECT_FALSE(ImageMetadata::audioExtensions().contains(QStringLiteral("mp4")));
}

TEST_F(ImageProvenanceTagTest, TheReaderLooksInXmpThenExifThenTheIptcCaption)
{
    struct Case
    {
        const char *name;
        Change change;
        std::optional<QString> expected;
    };
    // An unset result means no tag was found, whereas a bare prefix gives a tag with empty text.
    // The prefix is matched with its case. XMP text is returned with its blanks, but in an IPTC
    // caption the prefix may follow other words and the address is trimmed.
    const Case cases[] = {
        {"XMP user comment",
         [](Exiv2::Image &i) { i.xmpData()["Xmp.exif.UserComment"] = "lang=x-default crvt-src:https://a.example/x"; },
         QStringLiteral("https://a.example/x")},
        {"prefix in capitals",
         [](Exiv2::Image &i) { setXmpText(i, "Xmp.exif.UserComment", "CRVT-SRC:https://a.example/x"); },
         std::nullopt},
        {"bare prefix", [](Exiv2::Image &i) { setXmpText(i, "Xmp.dc.description", "crvt-src:"); }, QString()},
        {"XMP text kept with its blanks",
         [](Exiv2::Image &i) { setXmpText(i, "Xmp.dc.description", "crvt-src: https://a.example/ "); },
         QStringLiteral(" https://a.example/ ")},
        {"XMP property of another name",
         [](Exiv2::Image &i) { setXmpText(i, "Xmp.dc.title", "crvt-src:https://a.example/"); }, std::nullopt},
        {"IPTC caption trimmed",
         [](Exiv2::Image &i) {
             i.iptcData()["Iptc.Application2.Caption"] = "harbour at dawn crvt-src:https://i.example/p\n";
         },
         QStringLiteral("https://i.example/p")},
        {"XMP before IPTC",
         [](Exiv2::Image &i) {
             i.iptcData()["Iptc.Application2.Caption"] = "crvt-src:https://iptc.example/";
             setXmpText(i, "Xmp.dc.description", "crvt-src:https://xmp.example/");
         },
         QStringLiteral("https://xmp.example/")},
        {"EXIF comment before IPTC",
         [](Exiv2::Image &i) {
             i.iptcData()["Iptc.Application2.Caption"] = "crvt-src:https://iptc.example/";
             i.exifData()["Exif.Photo.UserComment"] = "charset=Ascii crvt-src:https://exif.example/";
         },
         QStringLiteral("https://exif.example/")},
        {"EXIF comment without the prefix",
         [](Exiv2::Image &i) { i.exifData()["Exif.Photo.UserComment"] = "charset=Ascii holiday"; }, std::nullopt},
        {"no metadata", [](Exiv2::Image &) {}, std::nullopt},
    };
    for (const Case &c : cases) {
        // Each round starts again from the untouched JPEG bytes, so no metadata carries over from
        // the case before.
        const QString path = writeFile(QStringLiteral("case.jpg"), TestImages::jpeg());
        edit(path, c.change);
        EXPECT_EQ(ImageMetadata::hasCrvtTag(path), c.expected) << c.name;
    }

    // A file that cannot be read as an image, a missing one and a GIF all answer like an untagged
    // image, with no value.
    EXPECT_EQ(ImageMetadata::hasCrvtTag(writeFile(QStringLiteral("garbage.jpg"), "no image")), std::nullopt);
    EXPECT_EQ(ImageMetadata::hasCrvtTag(homePath(QStringLiteral("missing.jpg"))), std::nullopt);
    EXPECT_EQ(ImageMetadata::hasCrvtTag(writeFile(QStringLiteral("tiny.gif"), TestImages::gif())), std::nullopt);
}

TEST_F(ImageProvenanceTagTest, AWriteReplacesTheCommentAndKeepsEverythingElse)
{
    const QString address = QStringLiteral("https://photos.example/p?id=7&s=\"q\"");
    for (const TestImages::Image &format : TestImages::writable) {
        const QString path = writeFile(QStringLiteral("photo.") + QLatin1String(format.extension), format.bytes);
        edit(path, [](Exiv2::Image &i) {
            i.exifData()["Exif.Image.Artist"] = "A. Photographer";
            i.iptcData()["Iptc.Application2.Keywords"] = "harbour";
            i.xmpData()["Xmp.dc.title"] = "lang=x-default Dawn";
        });
        // Taken after the foreign entries are set and before the first write, so the comparison at
        // the end spans both writes.
        const auto before = otherMetadata(path);

        EXPECT_TRUE(ImageMetadata::writeCrvtTag(path, QStringLiteral("crvt-adopted"))) << format.extension;
        EXPECT_EQ(ImageMetadata::hasCrvtTag(path), QStringLiteral("crvt-adopted")) << format.extension;
        // The second write must replace the first tag and not add to it. The address contains an
        // ampersand and double quotes, which have to survive unchanged.
        EXPECT_TRUE(ImageMetadata::writeCrvtTag(path, address)) << format.extension;
        EXPECT_EQ(ImageMetadata::hasCrvtTag(path), address) << format.extension;

        EXPECT_EQ(exifComment(path), "charset=Ascii crvt-src:" + address.toStdString()) << format.extension;
        EXPECT_EQ(otherMetadata(path), before) << format.extension;
        EXPECT_TRUE(leftovers().isEmpty()) << format.extension;
        QFile::remove(path);
    }
}

TEST_F(ImageProvenanceTagTest, AnAddressBeyondAsciiAndAnOlderXmpTagReadBackAsWritten)
{
    // The extension is in capitals here, and the write is still expected to succeed.
    const QString path = writeFile(QStringLiteral("PHOTO.JPG"), TestImages::jpeg());
    // XMP is searched before the EXIF comment, so an old tag left standing in XMP would hide the
    // newly written one. Reading back the new address shows that it no longer wins.
    edit(path, [](Exiv2::Image &i) { setXmpText(i, "Xmp.dc.description", "crvt-src:https://old.example/"); });
    const QString address = QStringLiteral("https://bilder.example/straße/日本");
    EXPECT_TRUE(ImageMetadata::writeCrvtTag(path, address));
    EXPECT_EQ(ImageMetadata::hasCrvtTag(path), address);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ImageProvenanceTagTest, WhatCannotCarryTheTagStaysByteIdentical)
{
    struct Case
    {
        const char *name;
        const char *file;
        QByteArray bytes;
    };
    // GIF and EXR belong to the image extensions checked above and yet cannot be tagged, so
    // membership in that set does not promise a successful write.
    const Case cases[] = {
        {"GIF", "tiny.gif", TestImages::gif()},
        {"not an image", "fake.png", "plain text, not a picture"},
        {"unknown format", "scan.exr", "v/1\x01 not really"},
    };
    for (const Case &c : cases) {
        const QString path = writeFile(QLatin1String(c.file), c.bytes);
        EXPECT_FALSE(ImageMetadata::writeCrvtTag(path, QStringLiteral("https://a.example/"))) << c.name;
        EXPECT_EQ(readFile(path), c.bytes) << c.name;
    }
    EXPECT_FALSE(ImageMetadata::writeCrvtTag(homePath(QStringLiteral("missing.jpg")), QStringLiteral("x")));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ImageProvenanceTagTest, EveryPageOfAMultiPageTiffSurvives)
{
    const QString path = writeFile(QStringLiteral("pages.tif"), twoPageTiff());
    ASSERT_TRUE(ImageMetadata::writeCrvtTag(path, QStringLiteral("https://a.example/")));
    EXPECT_EQ(ImageMetadata::hasCrvtTag(path), QStringLiteral("https://a.example/"));

    const auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    const QByteArray file = readFile(path);
    const auto pixels = [&](const char *offsetKey) {
        const auto it = image->exifData().findKey(Exiv2::ExifKey(offsetKey));
        // The offset is looked up after the write because a rewrite may move the strips. Four
        // bytes are one whole 2x2 page at 8 bits per pixel. A missing key gives an empty array,
        // which fails the comparison.
        return it == image->exifData().end() ? QByteArray() : file.mid(it->toLong(), 4);
    };
    EXPECT_EQ(pixels("Exif.Image.StripOffsets"), QByteArray("\x00\x40\x80\xff", 4));
    // exiv2 names the second page's directory after the thumbnail it usually holds.
    EXPECT_EQ(pixels("Exif.Thumbnail.StripOffsets"), QByteArray("\xff\x80\x40\x00", 4));
}

TEST(ImageRetagPath, TheExtensionKeepsItsCase)
{
    // The marker and a second copy of the extension are appended to the full name. A name without
    // an extension therefore ends in a dot.
    EXPECT_EQ(ImageMetadata::retagPath(QStringLiteral("/l/photo.JPG")), QStringLiteral("/l/photo.JPG.crvt_retag.JPG"));
    EXPECT_EQ(ImageMetadata::retagPath(QStringLiteral("/l/photo")), QStringLiteral("/l/photo.crvt_retag."));
}

TEST_F(ImageProvenanceTagTest, EightThreadsReadAtOnce)
{
    std::vector<std::pair<QString, QString>> tagged;
    for (int i = 0; i < 8; ++i) {
        // The remainder cycles through the first four writable formats, so the eight files hold
        // each of them twice.
        const TestImages::Image &format = TestImages::writable[i % 4];
        const QString path = writeFile(QStringLiteral("t%1.").arg(i) + QLatin1String(format.extension), format.bytes);
        // An XMP packet in every file: its parser is what must not race.
        edit(path, [](Exiv2::Image &image) { image.xmpData()["Xmp.dc.title"] = "lang=x-default T"; });
        const QString address = QStringLiteral("https://a.example/%1").arg(i);
        ASSERT_TRUE(ImageMetadata::writeCrvtTag(path, address));
        tagged.emplace_back(path, address);
    }
    // The threads share this counter, so it is atomic. The list of files is complete before the
    // first thread starts and is only read from then on, so it needs no lock.
    std::atomic<int> wrong{0};
    std::vector<QThread *> threads;
    for (int t = 0; t < 8; ++t) {
        threads.push_back(QThread::create([&tagged, &wrong] {
            // Eight threads, ten rounds and eight files make 640 reads.
            for (int round = 0; round < 10; ++round) {
                for (const auto &[path, address] : tagged) {
                    if (ImageMetadata::hasCrvtTag(path) != address)
                        ++wrong;
                }
            }
        }));
        threads.back()->start();
    }
    for (QThread *thread : threads) {
        // The threads use locals of this test by reference, so all must finish before it ends. A
        // QThread also must not be deleted while it is still running.
        thread->wait();
        delete thread;
    }
    EXPECT_EQ(wrong.load(), 0);
}
