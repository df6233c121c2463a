/*
 * Feeds a table of file names to the stock detector and compares each answer with the provider,
 * asset id, page link and title the row expects. The rows are built before the test runs by a
 * small helper that leaves unset parts empty, and one test walks them all in table order. Each
 * name goes in by itself, so a row depends on no other row; what the table pins is which rule wins
 * when a name could fit several.
 */
#include "core/timeline/StockRules.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// An empty expectation is a claim of its own: no rule may take the name, as with
// GETTYIMAGES-7.jpg, whose capitals match none of the accepted spellings.
struct StockCase
{
    const char *name;
    std::optional<StockInfo> expected;
};

// A null url or title leaves that optional unset, which the comparison tells apart from an empty
// string; a missing asset id is an empty string instead. So GettyImages-42-_-.mov, with nothing
// but separators after its id, must come back without a title, while
// gettyimages-42-city_at-night.v2.mov gives city at night: separators turn into spaces and the
// text ends before .v2.
std::optional<StockInfo> stock(const char *provider, const char *assetId = "", const char *url = nullptr,
                               const char *title = nullptr)
{
    StockInfo info{QString::fromUtf8(provider), QString::fromUtf8(assetId), std::nullopt, std::nullopt, std::nullopt};
    if (url)
        info.url = QString::fromUtf8(url);
    if (title)
        info.title = QString::fromUtf8(title);
    return info;
}

// One row per rule in rule order, then the edges where rules meet.
const StockCase kCases[] = {
    {"GettyImages-123456789.mp4", stock("Getty Images", "123456789", "https://www.gettyimages.com/detail/photo/123456789")},
    {"gettyimages-42-city_at-night.v2.mov",
     stock("Getty Images", "42", "https://www.gettyimages.com/detail/photo/42", "city at night")},
    {"GettyImages-42-_-.mov", stock("Getty Images", "42", "https://www.gettyimages.com/detail/photo/42")},
    {"gettyImages-7.jpg", stock("Getty Images", "7", "https://www.gettyimages.com/detail/photo/7")},
    {"Gettyimages-8.jpg", stock("Getty Images", "8", "https://www.gettyimages.com/detail/photo/8")},
    {"GETTYIMAGES-7.jpg", std::nullopt},
    {"AdobeStock_98765.jpeg", stock("Adobe Stock", "98765", "https://stock.adobe.com/98765")},
    {"shutterstock_1111.mov", stock("Shutterstock", "1111", "https://www.shutterstock.com/video/clip-1111")},
    {"Shutterstock_1111.mov", std::nullopt},
    {"stock-photo-sunset-over-sea-12345678.jpg",
     stock("Shutterstock", "12345678", "https://www.shutterstock.com/image-photo/12345678")},
    {"stock-video-waves-123456789.mp4", stock("Shutterstock", "123456789", "https://www.shutterstock.com/video/clip-123456789")},
    {"stock-video-waves-1234567.mp4", std::nullopt},
    {"stock-video-pond5-555.mp4", stock("Pond5", "555", "https://www.pond5.com/stock-footage/555")},
    {"Pond5_001234.mov", stock("Pond5", "001234", "https://www.pond5.com/stock-footage/001234")},
    {"clip-pond5-77.mov", stock("Pond5", "77", "https://www.pond5.com/stock-footage/77")},
    {"Artgrid_Drone.mp4", stock("Artgrid")},
    {"artgrid-pond5_99.mp4", stock("Pond5", "99", "https://www.pond5.com/stock-footage/99")},
    {"my_StoryBlocks_clip.mp4", stock("Storyblocks")},
    {"beach_SBV-3381.mp4", stock("Storyblocks")},
    {"icon_SBI-12.png", stock("Storyblocks")},
    {"Envato-market-thing.mov", stock("Envato Elements")},
    {"pexels-john-doe-1234567.mp4", stock("Pexels", "1234567", "https://www.pexels.com/video/1234567")},
    {"pexels-jane-9876543.JPG", stock("Pexels", "9876543", "https://www.pexels.com/photo/9876543")},
    {"pexels-photo-55555.mp4", stock("Pexels", "55555", "https://www.pexels.com/photo/55555")},
    {"pexels-jane-1234.mp4", std::nullopt},
    {"Pixabay_forest.mp4", stock("Pixabay")},
    {"ES_Calm Piano.wav", stock("Epidemic Sound")},
    {"es_song_artlist.mp3", stock("Epidemic Sound")},
    {"track-epidemicsound.mp3", stock("Epidemic Sound")},
    {"Artlist - Song.mp3", stock("Artlist")},
    {"song_artlist.mp3", stock("Artlist")},
    {"epic-audiojungle-theme.mp3", stock("AudioJungle")},
    {"PremiumBeat_0042.wav", stock("PremiumBeat")},
    {"Musicbed-Track.wav", stock("Musicbed")},
    {"soundstripe_song.wav", stock("Soundstripe")},
    {"john-doe-AbCdEf12-unsplash.jpg", stock("Unsplash", "AbCdEf12", "https://unsplash.com/photos/AbCdEf12")},
    {"photo-abc-unsplash", stock("Unsplash")},
    {"person-unsplash.jpg", stock("Unsplash")},
    {"GettyImages-1/holiday.mov", std::nullopt},
    {"/footage/GettyImages-5/shutterstock_8.mov", stock("Shutterstock", "8", "https://www.shutterstock.com/video/clip-8")},
    {"interview.mov", std::nullopt},
};

TEST(StockRules, EveryRuleInOrder)
{
    for (const StockCase &c : kCases) {
        const auto found = TimelineAnalysis::detectStock(QString::fromUtf8(c.name));
        // A mismatch is recorded without ending the loop, so one run shows all failing rows, each
        // with its name.
        EXPECT_EQ(found, c.expected) << c.name;
    }
}

} // namespace
