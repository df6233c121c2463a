/*
 * Checks how an image address is recognised and turned into a library file name. Extension, title
 * and brand are tested one by one from tables; names() then joins them with a short hash, and
 * fileName() gets parts that hold slashes or run too long. A fixed time is passed in, so a title
 * that falls back to the clock can be compared as text.
 */
#include "core/download/ImageURL.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QDateTime fixedNow(QDate(2024, 3, 5), QTime(14, 7));

QUrl url(const char *text)
{
    return QUrl(QString::fromUtf8(text), QUrl::StrictMode);
}

} // namespace

TEST(ImageURL, RecognisesImageAddresses)
{
    // An address can qualify by a suffix in either case, a file named in the query, a format
    // segment in the path, or a known host. The host has to end in the known domain, so
    // cloudfront.net.evil.example fails, and a raw space fails even with a .jpg suffix.
    const std::pair<const char *, bool> cases[] = {
        {"https://news.example/media/photo.JPG", true},
        {"https://news.example/media/photo.heic", true},
        {"https://news.example/render?file=cat.png&w=300", true},
        {"https://news.example/i/abc/format/webp/quality/80", true},
        {"https://acme.imgix.net/abc", true},
        {"https://res.cloudinary.com/acme/image/upload/abc", true},
        {"https://d111111abcdef8.cloudfront.net/abc", true},
        {"https://npr.brightspotcdn.com/dims4/abc", true},
        {"https://news.example/media/photo", false},
        {"https://news.example/video.mp4", false},
        {"https://news.example/watch?v=abc", false},
        {"https://cloudfront.net.evil.example/abc", false},
        {"https://news.example/a photo.jpg", false},
        {"", false},
    };
    for (const auto &[address, expected] : cases)
        EXPECT_EQ(ImageURL::isImageURL(QString::fromUtf8(address)), expected) << address;
}

TEST(ImageURL, GuessesTheExtension)
{
    // The path's own suffix wins in lower case, image or not: page.PHP gives php. Without one, the
    // format segment or the file in the query decides, and jpg is the last resort.
    const std::pair<const char *, const char *> cases[] = {
        {"https://x.example/a.PNG", "png"},
        {"https://x.example/a.tiff", "tiff"},
        {"https://x.example/i/format/webp/abc", "webp"},
        {"https://x.example/i/abc?file=a.jpeg", "jpeg"},
        {"https://x.example/i/abc?file=a.tiff", "tiff"},
        {"https://x.example/i/page.PHP", "php"},
        {"https://x.example/i/abc", "jpg"},
        {"https://x.example/", "jpg"},
    };
    for (const auto &[address, expected] : cases)
        EXPECT_EQ(ImageURL::guessExtension(url(address)), QString::fromUtf8(expected)) << address;
}

TEST(ImageURL, TitleComesFromTheFileNameOrTheNamedFileOrTheTime)
{
    // A name that reads as hex with letters, such as cafe or 1a2b3c4d, is passed over, as is the
    // plain word image; the all-digit 123456789 stays. Then the file in the url parameter is
    // tried, decoded to Mountain, and last the time.
    const std::pair<const char *, const char *> cases[] = {
        {"https://x.example/img/Sunset%20Beach.jpg", "Sunset Beach"},
        {"https://x.example/img/Sunset.Beach.jpg", "Sunset.Beach"},
        {"https://x.example/img/123456789.jpg", "123456789"},
        {"https://x.example/img/cafe.jpg", "2024-03-05 1407"},
        {"https://x.example/img/1a2b3c4d.jpg", "2024-03-05 1407"},
        {"https://x.example/img/image.png", "2024-03-05 1407"},
        {"https://x.example/", "2024-03-05 1407"},
        {"https://x.example/img/1a2b3c4d.jpg?w=2&URL=https%3A%2F%2Fcdn.example%2Fphotos%2FMountain.png&h=1",
         "Mountain"},
        {"https://x.example/img/ff00?url=https%3A%2F%2Fcdn.example%2F12345.png", "2024-03-05 1407"},
        {"https://x.example/img/ff00?url=not%20an%20address", "2024-03-05 1407"},
    };
    for (const auto &[address, expected] : cases)
        EXPECT_EQ(ImageURL::title(url(address), fixedNow), QString::fromUtf8(expected)) << address;
}

TEST(ImageURL, BrandFallsBackToTheSecondLevelLabel)
{
    const std::pair<const char *, const char *> cases[] = {
        {"https://images.examplepress.org/a.jpg", "examplepress"},
        {"https://www.www.examplepress.co/a.jpg", "examplepress"},
        {"http://intranet/a.jpg", "intranet"},
        {"a.jpg", ""},
    };
    for (const auto &[address, expected] : cases)
        EXPECT_EQ(ImageURL::brand(QString::fromUtf8(address)), QString::fromUtf8(expected)) << address;
}

TEST(ImageURL, NamesTheFileFromBrandTitleAndShortHash)
{
    const QString address = QStringLiteral("https://images.examplepress.org/photos/Sunset%20Beach.jpg");
    const ImageURL::ImageNames names = ImageURL::names(address, fixedNow);
    EXPECT_EQ(names.shortHash, QStringLiteral("0130db67"));
    EXPECT_EQ(names.fileName, QStringLiteral("examplepress - Sunset Beach [0130db67].jpg"));
    // The title comes from the address, so the clock has no say: three days later the same address
    // must give the same name.
    EXPECT_EQ(ImageURL::names(address, fixedNow.addDays(3)).fileName, names.fileName);
}

TEST(ImageURL, FileNameIsAlwaysOnePathComponent)
{
    // Encoded once or twice, separators arrive through the file name, the extension, the account
    // segment of the Cloudinary path and the url parameter.
    const char *cases[] = {
        "https://x.example/a%2F..%2F..%2F.ssh%2Fauthorized_keys.jpg",
        "https://x.example/%252E%252E%252F%252E%252E%252Fescape.jpg",
        "https://x.example/..%2F..%2F.jpg",
        "https://res.cloudinary.com/..%2F..%2Fevil/image/upload/x.jpg",
        "https://res.cloudinary.com/%2E%2E/image/upload/x.jpg",
        "https://x.example/a.j%2Fpg",
        "https://x.example/line%0Abreak%00nul.jpg",
        "https://x.example/1a2b?url=https%3A%2F%2Fcdn.example%2F..%252F..%252Fout.png",
    };
    const QDir library(QStringLiteral("/library"));
    for (const char *address : cases) {
        const QString name = ImageURL::names(QString::fromUtf8(address), fixedNow).fileName;
        EXPECT_FALSE(name.contains(u'/')) << address << " -> " << name.toStdString();
        EXPECT_FALSE(name.contains(QChar(0)) || name.contains(u'\n')) << address;
        EXPECT_EQ(QFileInfo(library.filePath(name)).absolutePath(), library.absolutePath()) << address;
    }
    // Each part is cleaned by itself: a/b becomes a_b and ../x becomes .._x. The dots may stay, as
    // without a slash they no longer form a path step.
    EXPECT_EQ(ImageURL::fileName(QStringLiteral("a/b"), QStringLiteral("../x"), QStringLiteral("00ff00ff"),
                                 QStringLiteral("j/pg")),
              QStringLiteral("a_b - .._x [00ff00ff].j_pg"));
}

TEST(ImageURL, LongTitlesAreShortenedToFitAFileName)
{
    // The limit is in bytes, not characters: é takes two in UTF-8, so this title alone is 600
    // bytes. Brand and separator take 8 and the hash with the suffix 15, which leaves 232 bytes,
    // or 116 letters.
    const QString title = QString(300, u'é');
    const QString name = ImageURL::fileName(QStringLiteral("brand"), title, QStringLiteral("00ff00ff"),
                                            QStringLiteral("jpg"));
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.startsWith(QStringLiteral("brand - éé")));
    EXPECT_TRUE(name.endsWith(QStringLiteral(" [00ff00ff].jpg")));
}
