/*
 * Checks the texts and addresses offered as first clues to a file's origin: a one-line summary of
 * a stored source, a creator read from a photo's name, camera notes from EXIF data, and web
 * addresses for stock pages, searches and videos. These functions only build strings and URLs, so
 * nothing is sent over the network. The address tests override endpoints with fixed values and
 * compare the full result. As the overrides are global, the fixture clears them after each test.
 */
#include "core/adoption/OpeningClues.h"
#include "core/adoption/VideoTitleLookup.h"
#include "core/adoption/WebSearch.h"
#include "core/base/Endpoints.h"

#include <gtest/gtest.h>

namespace {

// Builds a stored source from field names and texts, so a case lists only the fields it needs and
// the rest keep their defaults. A field name not handled below is ignored without an error, so a
// misspelt one shows up only as a wrong line in the test.
OriginalSource entry(SourceCategory category, const QString &title, std::initializer_list<std::pair<const char *, const char *>> texts)
{
    OriginalSource source;
    source.sourceType = category;
    source.title = title;
    for (const auto &[field, value] : texts) {
        const QString text = QString::fromUtf8(value);
        const QLatin1String name(field);
        if (name == QLatin1String("year"))
            source.year = text;
        else if (name == QLatin1String("platform"))
            source.platform = text;
        else if (name == QLatin1String("season"))
            source.season = text;
        else if (name == QLatin1String("episode"))
            source.episode = text;
        else if (name == QLatin1String("episodeTitle"))
            source.episodeTitle = text;
        else if (name == QLatin1String("director"))
            source.director = text;
        else if (name == QLatin1String("obtainedURL"))
            source.obtainedURL = text;
    }
    return source;
}

class OpeningCluesTest : public ::testing::Test
{
protected:
    // Removes the variable from the process environment, so that a value set in the developer's
    // shell cannot affect the addresses expected here.
    void SetUp() override { qunsetenv("CORVANTIS_ENDPOINTS"); }
    void TearDown() override { Endpoints::clearOverrides(); }
};

TEST_F(OpeningCluesTest, StoredEntryLineByCategory)
{
    // The category decides which details appear. TV adds season, episode and episode title, FilmTV
    // the director and Game the platform, each after the year in brackets. The stock case sets a
    // director and an empty year and must show neither, leaving just the title.
    const struct
    {
        OriginalSource source;
        const char *line;
    } cases[] = {
        {entry(SourceCategory::TV, QStringLiteral("Flood Watch"),
               {{"year", "2024"}, {"season", "2"}, {"episode", "5"}, {"episodeTitle", "Landfall"}}),
         "Flood Watch (2024) S2E5 \"Landfall\""},
        {entry(SourceCategory::FilmTV, QStringLiteral("Storm"), {{"year", "1999"}, {"director", "A. Lee"}}), "Storm (1999) dir. A. Lee"},
        {entry(SourceCategory::Game, QStringLiteral("Quest"), {{"year", "2010"}, {"platform", "PC"}}), "Quest (2010) [PC]"},
        // Without a season the episode says nothing; the episode title alone follows the season.
        {entry(SourceCategory::TV, QStringLiteral("Flood Watch"), {{"episode", "5"}, {"episodeTitle", "Landfall"}}), "Flood Watch"},
        {entry(SourceCategory::TV, QStringLiteral("Flood Watch"), {{"season", "2"}, {"episodeTitle", "Landfall"}}),
         "Flood Watch S2 \"Landfall\""},
        // Other categories name no people; an empty year is left out.
        {entry(SourceCategory::Stock, QStringLiteral("Harbour"), {{"year", ""}, {"director", "A. Lee"}}), "Harbour"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpeningClues::storedSourceLine(c.source), QString::fromUtf8(c.line)) << c.line;

    // Without an address the function returns a fixed sentence, so its result is meant for display
    // and cannot be assumed to be a URL.
    EXPECT_EQ(OpeningClues::storedSourceAddress(entry(SourceCategory::TV, QStringLiteral("x"), {})),
              QStringLiteral("original source tagged (no URL)"));
    EXPECT_EQ(OpeningClues::storedSourceAddress(entry(SourceCategory::TV, QStringLiteral("x"), {{"obtainedURL", "https://a.example/1"}})),
              QStringLiteral("https://a.example/1"));
}

TEST_F(OpeningCluesTest, CreatorFromFreePhotoNames)
{
    // For Unsplash the last piece before the site's name is the photo id and is dropped:
    // MARY-ann-o-x9 loses x9 and becomes Mary Ann O. For Pexels the name must start with pexels-,
    // and pieces made of digits are dropped wherever they stand, so jane-2024-roe-123456 gives
    // Jane Roe. The provider picks the rule, so an Unsplash name under Getty Images gives nothing.
    const struct
    {
        const char *provider;
        const char *filename;
        const char *creator;
    } cases[] = {
        {"Unsplash", "john-doe-AbC123-unsplash.jpg", "John Doe"},
        {"Unsplash", "MARY-ann-o-x9-unsplash.jpg", "Mary Ann O"},
        // Only the photo's id stands before the site's name.
        {"Unsplash", "AbC123-unsplash.jpg", ""},
        {"Pexels", "pexels-jane-roe-123456.jpg", "Jane Roe"},
        {"Pexels", "pexels-jane-2024-roe-123456.jpg", "Jane Roe"},
        {"Pexels", "pexels-123456.jpg", ""},
        {"Pexels", "photo-jane-roe-123456.jpg", ""},
        {"Getty Images", "john-doe-AbC123-unsplash.jpg", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpeningClues::creatorFromName(QString::fromUtf8(c.provider), QString::fromUtf8(c.filename)),
                  QString::fromUtf8(c.creator))
            << c.filename;
}

TEST_F(OpeningCluesTest, CameraAndTechnicalNotes)
{
    ImageMetadata::EXIFData image;
    image.lensModel = QStringLiteral("EF50mm");
    image.iso = QStringLiteral("200");
    image.fNumber = QStringLiteral("2.8");
    image.exposureTime = QStringLiteral("1/250");
    // The notes keep a fixed order with a middle dot between them, and each value gets its own
    // label or unit.
    EXPECT_EQ(OpeningClues::technicalNotes(image), QStringLiteral("Lens: EF50mm \u00B7 ISO 200 \u00B7 f/2.8 \u00B7 1/250s"));
    // An empty value must take its label and its separator with it, or the text would show a bare
    // ISO between two dots.
    image.iso = QString();
    image.copyright = QStringLiteral("\u00A9 Ana");
    EXPECT_EQ(OpeningClues::technicalNotes(image),
              QStringLiteral("Lens: EF50mm \u00B7 f/2.8 \u00B7 1/250s \u00B7 \u00A9 Ana"));
    // Image data without any values gives an empty text, not a row of labels.
    EXPECT_EQ(OpeningClues::technicalNotes({}), QString());

    // Both parts are trimmed before joining. A model of blanks counts as missing, so no trailing
    // blank follows Canon.
    image.cameraMake = QStringLiteral(" Canon ");
    image.cameraModel = QStringLiteral("  ");
    EXPECT_EQ(OpeningClues::cameraText(image), QStringLiteral("Canon"));
    image.cameraModel = QStringLiteral("EOS R5");
    EXPECT_EQ(OpeningClues::cameraText(image), QStringLiteral("Canon EOS R5"));
}

TEST_F(OpeningCluesTest, StockPageAddressKeepsTheIdOneSegment)
{
    Endpoints::setOverride(Endpoint::StockAgency, QUrl(QStringLiteral("http://127.0.0.1:9")));
    // This base address has a path of its own, which must be kept in front of the added photos
    // segment.
    Endpoints::setOverride(Endpoint::FreePhotoSite, QUrl(QStringLiteral("http://127.0.0.1:9/site")));
    EXPECT_EQ(OpeningClues::stockPageAddress(QStringLiteral("Getty Images"), QStringLiteral("123")),
              QStringLiteral("http://127.0.0.1:9/detail/123"));
    // Unescaped, the question mark would start a query, the hash a fragment and the slash a new
    // segment, and the page would be looked up under a cut id. The percent sign is escaped too, so
    // that it cannot be read as the start of an escape.
    EXPECT_EQ(OpeningClues::stockPageAddress(QStringLiteral("Unsplash"), QStringLiteral("a?b#c/..%")),
              QStringLiteral("http://127.0.0.1:9/site/photos/a%3Fb%23c%2F..%25"));
    EXPECT_EQ(OpeningClues::stockPageAddress(QStringLiteral("iStock"), QStringLiteral("123")), std::nullopt);
    // Escaping cannot help here, because dots are legal in a path and a segment of two dots means
    // the parent folder. Such an id gives no address at all.
    EXPECT_EQ(OpeningClues::stockPageAddress(QStringLiteral("Unsplash"), QStringLiteral("..")), std::nullopt);
}

TEST_F(OpeningCluesTest, YearOfAnAgencyDate)
{
    // The year must have four digits: "May 12, 2019" gives 2019, while the 19 in "May 12, 19" is
    // not expanded to a century.
    EXPECT_EQ(OpeningClues::yearOfDateCreated(QStringLiteral("May 12, 2019")), QStringLiteral("2019"));
    EXPECT_EQ(OpeningClues::yearOfDateCreated(QStringLiteral("2019")), QStringLiteral("2019"));
    EXPECT_EQ(OpeningClues::yearOfDateCreated(QStringLiteral("May 12, 19")), QString());
    EXPECT_EQ(OpeningClues::yearOfDateCreated(QString()), QString());
}

TEST_F(OpeningCluesTest, SearchAndWatchAddresses)
{
    Endpoints::setOverride(Endpoint::SearchPage, QUrl(QStringLiteral("https://search.example/search")));
    Endpoints::setOverride(Endpoint::WatchPage, QUrl(QStringLiteral("https://video.example/watch")));
    // The ampersand and the equals sign would otherwise start or split a key, and a plus sign is
    // commonly read back as a blank, so it becomes %2B while real blanks become %20. The accented
    // letter is escaped as its two UTF-8 bytes, C3 and A9. Empty words still give an address, with
    // an empty value.
    const std::pair<const char *, const char *> searches[] = {
        {"john smith interview", "https://search.example/search?q=john%20smith%20interview"},
        // Each stays inside the one value: no second key, no blank.
        {"rock&roll a+b x=y", "https://search.example/search?q=rock%26roll%20a%2Bb%20x%3Dy"},
        {"caf\u00e9 #1?", "https://search.example/search?q=caf%C3%A9%20%231%3F"},
        {"", "https://search.example/search?q="},
    };
    for (const auto &[words, address] : searches) {
        const std::optional<QUrl> url = WebSearch::searchURL(QString::fromUtf8(words));
        ASSERT_TRUE(url.has_value()) << words;
        // The encoded form is compared because QUrl's readable text may show some escapes decoded
        // and hide a mistake.
        EXPECT_EQ(url->toEncoded(), QByteArray(address)) << words;
    }
    EXPECT_EQ(VideoTitleLookup::watchPageURL(QStringLiteral("aB3dE5fG7hJ"))->toEncoded(),
              QByteArray("https://video.example/watch?v=aB3dE5fG7hJ"));
    // This id has the right length of eleven characters, but the ampersand is not an id character,
    // so it is refused instead of escaped.
    EXPECT_EQ(VideoTitleLookup::watchPageURL(QStringLiteral("aB3dE5fG7h&")), std::nullopt);
}

} // namespace
