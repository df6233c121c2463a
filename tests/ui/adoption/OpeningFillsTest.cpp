/*
 * Checks how information found about a file is written into an adoption State: image metadata
 * combined with the file name, a stored source record, a fetched agency or photo-site page, a wire
 * clip, and audio tags. Each test builds a State, in some cases puts values into its draft first,
 * runs one or more fills and compares the draft and the status fields. The main concern is
 * precedence: some fills overwrite what an earlier one wrote and others write only into empty
 * fields, so the order of calls on one State decides the result. The page, clip and tag structs
 * are filled by hand.
 */
#include "core/base/Endpoints.h"
#include "ui/adoption/OpeningFills.h"

#include <gtest/gtest.h>

namespace {

using State = ExternalFileAdoptionPresenter::State;
using ImageMetadata::EXIFData;

class OpeningFillsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the overrides go in, so the addresses expected below rest on the two
        // hosts set here and not on the environment of the machine running the tests.
        qunsetenv("CORVANTIS_ENDPOINTS");
        Endpoints::setOverride(Endpoint::StockAgency, QUrl(QStringLiteral("https://agency.example")));
        Endpoints::setOverride(Endpoint::FreePhotoSite, QUrl(QStringLiteral("https://photos.example")));
    }
    // Overrides are set through static calls and outlive the fixture object, so they have to be
    // cleared here or they would carry over into later tests in the same process.
    void TearDown() override { Endpoints::clearOverrides(); }
};

// Builds image metadata from pairs of a member pointer and a text. A field left out of the list
// stays unset, while one listed with "" holds an empty string; the table below uses both forms,
// because a tag that is present but blank must not become a title.
EXIFData photo(std::initializer_list<std::pair<std::optional<QString> EXIFData::*, const char *>> fields)
{
    EXIFData image;
    for (const auto &[field, value] : fields)
        image.*field = QString::fromUtf8(value);
    return image;
}

// Each row pairs a file name with image metadata and lists the whole expected draft. A name that
// matches no known site, such as IMG_0042.jpg, leaves the image to supply the values: the credit
// becomes the agency and the camera make the provider. A recognised name supplies the provider,
// and the creator in the name beats the one in the image: "pexels-jane-roe-123456.jpg" gives Jane
// Roe although the image says Someone Else.
TEST_F(OpeningFillsTest, PhotoFillByWhatTheNameAndTheImageSay)
{
    const struct
    {
        const char *name;
        const char *filename;
        EXIFData image;
        SourceCategory category;
        // An expected "" means the field must be empty. Qt compares a null QString equal to an
        // empty one, so a field that was never written passes as well.
        const char *title, *creator, *agency, *provider, *assetId, *notes, *sourceURL, *description;
    } cases[] = {
        {"own photo: the creator names it, the copyright alone is the note", "IMG_0042.jpg",
         photo({{&EXIFData::creator, "Jane Roe"}, {&EXIFData::credit, "Roe Studio"}, {&EXIFData::copyright, "(c) Jane Roe"},
                {&EXIFData::lensModel, "EF50mm"}, {&EXIFData::cameraMake, "Canon"}}),
         SourceCategory::Stock, "Photo by Jane Roe", "Jane Roe", "Roe Studio", "Canon", "", "(c) Jane Roe", "", ""},
        {"own photo with a caption: the caption is title and description", "IMG_0042.jpg",
         photo({{&EXIFData::description, "Harbour at dawn"}, {&EXIFData::creator, "Jane Roe"}}),
         SourceCategory::Stock, "Harbour at dawn", "Jane Roe", "", "", "", "", "", "Harbour at dawn"},
        {"free-photo site: creator and page from the name", "john-doe-AbC123-unsplash.jpg", photo({}),
         SourceCategory::Stock, "", "John Doe", "", "Unsplash", "AbC123", "", "https://photos.example/photos/AbC123", ""},
        {"the other free-photo site: creator from the name, no page", "pexels-jane-roe-123456.jpg",
         photo({{&EXIFData::creator, "Someone Else"}}), SourceCategory::Stock, "", "Jane Roe", "", "Pexels", "123456", "",
         "", ""},
        {"the image's own asset id and licensor address win", "GettyImages-123456789.jpg",
         photo({{&EXIFData::assetId, "987"}, {&EXIFData::licensorURL, "https://licensor.example/987"},
                {&EXIFData::description, ""}}),
         SourceCategory::Stock, "", "", "", "Getty Images", "987", "", "https://licensor.example/987", ""},
        {"technical notes when nothing replaces them", "GettyImages-123456789.jpg",
         photo({{&EXIFData::lensModel, "EF50mm"}, {&EXIFData::iso, "200"}, {&EXIFData::fNumber, "2.8"},
                {&EXIFData::exposureTime, "1/250"}}),
         SourceCategory::Stock, "", "", "", "Getty Images", "123456789", "Lens: EF50mm \u00B7 ISO 200 \u00B7 f/2.8 \u00B7 1/250s",
         "https://agency.example/detail/123456789", ""},
    };
    // Every row gets its own State, since values left by one fill could change what the next one
    // writes. The row name is added to each check so that a failure shows which case broke.
    for (const auto &c : cases) {
        State s;
        OpeningFills::applyPhoto(s, c.image, QString::fromUtf8(c.filename));
        EXPECT_EQ(s.draft.category, c.category) << c.name;
        EXPECT_EQ(s.draft.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(s.draft.creator, QString::fromUtf8(c.creator)) << c.name;
        EXPECT_EQ(s.draft.agency, QString::fromUtf8(c.agency)) << c.name;
        EXPECT_EQ(s.draft.provider, QString::fromUtf8(c.provider)) << c.name;
        EXPECT_EQ(s.draft.assetId, QString::fromUtf8(c.assetId)) << c.name;
        EXPECT_EQ(s.draft.notes, QString::fromUtf8(c.notes)) << c.name;
        EXPECT_EQ(s.sourceURL, QString::fromUtf8(c.sourceURL)) << c.name;
        EXPECT_EQ(s.draft.sourceDescription, QString::fromUtf8(c.description)) << c.name;
        // Both flags are expected in every row, including the one whose image carries no metadata
        // at all.
        EXPECT_TRUE(s.showOriginalSource && s.hasSearched) << c.name;
    }
}

// Two States receive the same image, one with a place already typed and one blank, to show that
// the coordinates are only a fallback for the place.
TEST_F(OpeningFillsTest, PhotoFillTakesDatePlaceAndCameraOnlyWhereEmpty)
{
    State s;
    s.draft.studio = QStringLiteral("typed place");
    const EXIFData image = photo({{&EXIFData::dateTaken, "Mar 5, 2024"}, {&EXIFData::dateTakenISO, "2024-03-05"},
                                  {&EXIFData::cameraMake, "Canon "}, {&EXIFData::cameraModel, "EOS R5"},
                                  {&EXIFData::gpsLatitude, "59.3"}, {&EXIFData::gpsLongitude, "18.1"}});
    OpeningFills::applyPhoto(s, image, QStringLiteral("IMG_1.jpg"));
    // The ISO form of the date is the one kept, not the readable "Mar 5, 2024".
    EXPECT_EQ(s.probedDate, QStringLiteral("2024-03-05"));
    // The make "Canon " ends in a space, yet joining it to "EOS R5" gives a single space between
    // them. The probed make below still keeps its trailing space.
    EXPECT_EQ(s.probedCamera, QStringLiteral("Canon EOS R5"));
    EXPECT_EQ(s.probedMake, QStringLiteral("Canon "));
    EXPECT_EQ(s.draft.provider, QStringLiteral("Canon EOS R5"));
    EXPECT_EQ(s.draft.studio, QStringLiteral("typed place"));

    State fresh;
    OpeningFills::applyPhoto(fresh, image, QStringLiteral("IMG_1.jpg"));
    // With no typed place, latitude and longitude are joined with a comma into the studio field.
    EXPECT_EQ(fresh.draft.studio, QStringLiteral("59.3, 18.1"));
}

TEST_F(OpeningFillsTest, StoredSourceFillsTheDraftAndNamesIt)
{
    OriginalSource entry;
    entry.sourceType = SourceCategory::TV;
    entry.title = QStringLiteral("Flood Watch");
    entry.year = QStringLiteral("2024");
    entry.season = QStringLiteral("2");
    entry.episode = QStringLiteral("5");
    entry.episodeTitle = QStringLiteral("Landfall");
    State s;
    s.sourceURL = QStringLiteral("https://start.example/1");
    OpeningFills::applyStoredSource(s, entry);
    EXPECT_EQ(s.draft.category, SourceCategory::TV);
    // Joins three fields to check them in one comparison: season "2", episode "5" and the episode
    // title give "25Landfall".
    EXPECT_EQ(s.draft.season + s.draft.episode + s.draft.episodeTitle, QStringLiteral("25Landfall"));
    EXPECT_EQ(s.alreadyTaggedTitle, QStringLiteral("Flood Watch (2024) S2E5 \"Landfall\""));
    EXPECT_EQ(s.alreadyTaggedSource, QStringLiteral("original source tagged (no URL)"));
    // The record has no address of its own yet, so the one already in the State stays, while the
    // tagged-source text says there is no URL.
    EXPECT_EQ(s.sourceURL, QStringLiteral("https://start.example/1"));
    EXPECT_TRUE(s.alreadyTagged && s.showOriginalSource);

    // Applying the same record again, now with an address, replaces the starting address and shows
    // it as the tagged source too.
    entry.obtainedURL = QStringLiteral("https://stored.example/2");
    OpeningFills::applyStoredSource(s, entry);
    EXPECT_EQ(s.sourceURL, QStringLiteral("https://stored.example/2"));
    EXPECT_EQ(s.alreadyTaggedSource, QStringLiteral("https://stored.example/2"));
}

TEST_F(OpeningFillsTest, LaterFillsReplaceOnlyWhatTheyWriteUnconditionally)
{
    // The agency page after the photo fill: title, creator, caption and collection replaced.
    State s;
    OpeningFills::applyPhoto(s,
                             photo({{&EXIFData::description, "From the image"}, {&EXIFData::creator, "Image Creator"},
                                    {&EXIFData::credit, "Image Credit"}}),
                             QStringLiteral("GettyImages-123456789.jpg"));
    ASSERT_EQ(s.draft.title, QStringLiteral("From the image"));
    ImageMetadata::GettyAssetInfo page;
    page.title = QStringLiteral("Harbour fire");
    page.artist = QStringLiteral("Ana");
    page.caption = QStringLiteral("Smoke over the harbour");
    page.collection = QStringLiteral("News");
    page.dateCreated = QStringLiteral("May 12, 2019");
    OpeningFills::applyAgencyPage(s, page);
    EXPECT_EQ(s.draft.title, QStringLiteral("Harbour fire"));
    EXPECT_EQ(s.draft.creator, QStringLiteral("Ana"));
    EXPECT_EQ(s.draft.sourceDescription, QStringLiteral("Smoke over the harbour"));
    EXPECT_EQ(s.draft.agency, QStringLiteral("News"));
    // Only the year is taken from the page's date: "May 12, 2019" becomes "2019".
    EXPECT_EQ(s.draft.year, QStringLiteral("2019"));
    EXPECT_EQ(s.fetchedTitle, QStringLiteral("Harbour fire"));
    EXPECT_EQ(s.fetchSuccess, QStringLiteral("fetched from Getty Images"));

    // An empty page value keeps what was there.
    OpeningFills::applyAgencyPage(s, ImageMetadata::GettyAssetInfo{});
    EXPECT_EQ(s.draft.title, QStringLiteral("Harbour fire"));

    // The wire fill replaces title, year and asset id of any earlier fill.
    OpeningFills::applyStockName(s, {QStringLiteral("Getty Images"), QStringLiteral("555")});
    ImageMetadata::ReutersInfo clip;
    clip.year = QStringLiteral("2021");
    clip.slugId = QStringLiteral("slug-7");
    clip.title = QStringLiteral("Harbour Fire");
    clip.clipNumber = QStringLiteral("3");
    OpeningFills::applyWire(s, clip);
    // The clip number is worked into the title: "Harbour Fire" with clip "3" becomes "Harbour Fire
    // (Clip 3)". The fetched title must be this same combined text, not the bare one.
    EXPECT_EQ(s.draft.title, QStringLiteral("Harbour Fire (Clip 3)"));
    EXPECT_EQ(s.draft.year, QStringLiteral("2021"));
    EXPECT_EQ(s.draft.assetId, QStringLiteral("slug-7"));
    EXPECT_EQ(s.draft.provider, QStringLiteral("Reuters"));
    EXPECT_EQ(s.draft.agency, QStringLiteral("Reuters"));
    EXPECT_EQ(s.fetchedTitle, s.draft.title);
    EXPECT_EQ(s.fetchSuccess, QStringLiteral("detected Reuters wire video"));
    EXPECT_TRUE(s.isReutersFile);

    // The photo site's page: an "@" before the user name, the keywords as description.
    State site;
    site.draft.sourceDescription = QStringLiteral("earlier");
    ImageMetadata::UnsplashInfo info;
    info.creator = QStringLiteral("Ana");
    info.username = QStringLiteral("ana_k");
    OpeningFills::applyPhotoSitePage(site, info);
    EXPECT_EQ(site.draft.agency, QStringLiteral("@ana_k"));
    // The page has no keywords, and the earlier description is still overwritten with nothing.
    // This differs from the agency page fill, where an empty value leaves the old text alone.
    EXPECT_EQ(site.draft.sourceDescription, QString());
    EXPECT_EQ(site.fetchSuccess, QStringLiteral("fetched from Unsplash"));
}

// Tags rank below whatever the draft already holds: the typed title survives, while the empty
// creator and agency take the artist and the music library.
TEST_F(OpeningFillsTest, SongTagsFillOnlyEmptyFields)
{
    State s;
    s.draft.title = QStringLiteral("Typed");
    ImageMetadata::AudioMetadata audio;
    audio.title = QStringLiteral("From tags");
    audio.artist = QStringLiteral("Band");
    audio.musicLibrary = QStringLiteral("Artlist");
    OpeningFills::applyAudio(s, audio);
    EXPECT_EQ(s.draft.title, QStringLiteral("Typed"));
    EXPECT_EQ(s.draft.creator, QStringLiteral("Band"));
    EXPECT_EQ(s.draft.agency, QStringLiteral("Artlist"));
    // The tags carry no year, so the field stays empty.
    EXPECT_EQ(s.draft.year, QString());
}

} // namespace
