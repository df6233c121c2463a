/*
 * Pins down what the source detectors read out of a bare file name: stock provider and asset
 * number, Reuters clip details, wire service, screen recording, handout and music library. The
 * names are plain strings, and no file is created for them. Where many names share one rule, a
 * table pairs each with its expected result and a loop runs through it; the Reuters and wire
 * service results are spelled out call by call. Names that nearly match sit beside the matching
 * ones, to fix where each pattern ends.
 */
#include "core/media/FileNameSourceDetectors.h"

#include <gtest/gtest.h>

using namespace ImageMetadata;

namespace {

// One table row. An empty optional means no provider was recognised, which differs from a match
// whose asset number is empty.
struct StockCase
{
    const char *filename;
    std::optional<StockProviderMatch> expected;
};

// Wraps the pair in an optional, so a row can hold either a match or std::nullopt. Pass "" for a
// provider found without a usable number.
std::optional<StockProviderMatch> stock(const char *provider, const char *assetId)
{
    return StockProviderMatch{QString::fromUtf8(provider), QString::fromUtf8(assetId)};
}

} // namespace

TEST(FileNameSourceDetectors, StockProviderRowsAndAssetNumbers)
{
    // Asset numbers stay text, so the leading zeros of "000123" survive, and they end at the first
    // character that is no number: "2B3C4D5" gives "2". Unsplash differs: its id is the piece
    // before the closing "-unsplash", letters included.
    const StockCase cases[] = {
        {"GettyImages-1234567-612x612.jpg", stock("Getty Images", "1234567")},
        {"gettyimages_photo.jpg", stock("Getty Images", "")},
        // Row order decides between two markers.
        {"shutterstock_99-gettyimages-55.jpg", stock("Getty Images", "55")},
        {"iStock-000123.jpg", stock("iStock", "000123")},
        {"istockphoto-42-x.jpg", stock("iStock", "42")},
        {"shutterstock_1234.jpg", stock("Shutterstock", "1234")},
        // The first prefix that occurs is followed by letters; later text is not searched.
        {"stock-photo-sunset-123.jpg", stock("Shutterstock", "")},
        {"stock-video-987-beach.mov", stock("Shutterstock", "987")},
        {"AdobeStock_556677.jpeg", stock("Adobe Stock", "556677")},
        {"pexels-photo-123.jpeg", stock("Pexels", "123")},
        {"pexels-anna-clouds.jpg", stock("Pexels", "")},
        {"harbour-view-Qx7LmN2pRt0-unsplash.jpg", stock("Unsplash", "Qx7LmN2pRt0")},
        {"unsplash-x-unsplash.jpg", stock("Unsplash", "")},
        {"alamy-2B3C4D5.jpg", stock("Alamy", "2")},
        {"Dreamstime_xxl_987.jpg", stock("Dreamstime", "")},
        {"dreamstime_4455_beach.jpg", stock("Dreamstime", "4455")},
        {"pond5-1234.mov", stock("Pond5", "")},
        {"pond5_0123456_title.mov", stock("Pond5", "0123456")},
        // Superscript digits are number characters too.
        {"getty-\u00b2\u00b3.jpg", stock("Getty Images", "\u00b2\u00b3")},
        {"holiday.jpg", std::nullopt},
        {"unsplash-photo.jpg", std::nullopt},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the file name is printed to tell which
    // row failed.
    for (const StockCase &c : cases)
        EXPECT_EQ(detectStockProvider(QString::fromUtf8(c.filename)), c.expected) << c.filename;
}

TEST(FileNameSourceDetectors, ReutersClipNames)
{
    // Six pieces between underscores, with the title part last. "1234" leaves it as the story id
    // and "CLIP2" as the clip number 2; the words between become the title, with "the" in lower
    // case.
    const auto storm = detectReuters(QStringLiteral(
        "2024-03-05T101500Z_1_LWD1234ABCDEF_RTRWNEV_C_1234-STORM-HITS-THE-COAST-CLIP2.MP4"));
    // Stops the test here on no match, since dereferencing an empty optional below would be
    // undefined.
    ASSERT_TRUE(storm);
    // The values are positional and all strings, so a swapped pair would still compile.
    EXPECT_EQ(*storm, (ReutersInfo{QStringLiteral("2024-03-05"), QStringLiteral("2024"), QStringLiteral("LWD1234ABCDEF"), QStringLiteral("RTRWNEV"), QStringLiteral("1234"),
                                   QStringLiteral("Storm Hits the Coast"), QStringLiteral("2")}));

    // Five pieces: the fifth is the title part. A short letter code is the story id; small words
    // and short names are cased, a leading small word capitalised.
    const auto floods = detectReuters(QStringLiteral("2024-01-02_1_SLUG_rtrwnec_US-THE-USA-FLOODS.mp4"));
    ASSERT_TRUE(floods);
    EXPECT_EQ(*floods, (ReutersInfo{QStringLiteral("2024-01-02"), QStringLiteral("2024"), QStringLiteral("SLUG"), QStringLiteral("RTRWNEC"), QStringLiteral("US"),
                                    QStringLiteral("The USA Floods"), QStringLiteral("")}));

    // Longer than four and not all numbers: the first word stays in the title.
    const auto code = detectReuters(QStringLiteral("20240_1_SLUG_RTRWNEV_USA2024-VOTE.mp4"));
    ASSERT_TRUE(code);
    // "20240" is not taken as a date, and the year stays empty too rather than becoming its first
    // four digits.
    EXPECT_EQ(code->date, QStringLiteral(""));
    EXPECT_EQ(code->year, QStringLiteral(""));
    EXPECT_EQ(code->storyId, QStringLiteral(""));
    EXPECT_EQ(code->title, QStringLiteral("Usa2024 Vote"));

    // Four pieces leave none for the title part, so nothing matches.
    EXPECT_FALSE(detectReuters(QStringLiteral("2024-03-05_1_SLUG_RTRWNEV.mp4")));
    // Has all five pieces, but the fourth is not an accepted code.
    EXPECT_FALSE(detectReuters(QStringLiteral("2024-03-05_1_SLUG_REUTERS_1234-STORM.mp4")));
}

TEST(FileNameSourceDetectors, WireServices)
{
    EXPECT_EQ(detectWireService(QStringLiteral("AP_123456_protest.mp4")),
              (WireServiceInfo{QStringLiteral("AP"), QStringLiteral("Associated Press"), QStringLiteral("123456")}));
    // The third value ends at the next separator, so "Paris-riots" gives "Paris".
    EXPECT_EQ(detectWireService(QStringLiteral("afp-Paris-riots.mov")),
              (WireServiceInfo{QStringLiteral("AFP"), QStringLiteral("Agence France-Presse"), QStringLiteral("Paris")}));
    EXPECT_EQ(detectWireService(QStringLiteral("aptn_Kyiv_0412.mp4")),
              (WireServiceInfo{QStringLiteral("APTN"), QStringLiteral("Associated Press (APTN)"), QStringLiteral("Kyiv")}));
    EXPECT_EQ(detectWireService(QStringLiteral("AP-.mp4")),
              (WireServiceInfo{QStringLiteral("AP"), QStringLiteral("Associated Press"), QStringLiteral("")}));
    // The service's letters alone are not enough: a separator must follow them, as "AP-.mp4" shows
    // even with nothing after it.
    EXPECT_FALSE(detectWireService(QStringLiteral("APTN.mp4")));
    EXPECT_FALSE(detectWireService(QStringLiteral("APPLE_1.mov")));
}

TEST(FileNameSourceDetectors, ScreenRecordingsHandoutsAndMusicLibraries)
{
    // The two RPReplay names differ only in the underscore after "Final", and only the one having
    // it matches.
    const std::pair<const char *, bool> recordings[] = {
        {"Screen Recording at 10.mov", true},
        {"my_screen_recording.mp4", true},
        {"RPReplay_Final_1612.mp4", true},
        {"ScreenRecord-2024.mp4", true},
        {"RPReplay_Final1612.mp4", false},
        {"screen.mov", false},
    };
    for (const auto &[name, expected] : recordings)
        EXPECT_EQ(detectScreenRecording(QString::fromUtf8(name)), expected) << name;

    // The marker must stand as a word of its own, hence no match for "SPOOL" or "pepkin". An
    // underscore before "POOL" with a dash after it does not count either.
    const std::pair<const char *, std::optional<QString>> handouts[] = {
        {"STORY_POOL.mov", QStringLiteral("Pool footage")},
        {"pool-feed.mp4", QStringLiteral("Pool footage")},
        {"a-pool-b.mp4", QStringLiteral("Pool footage")},
        {"SPOOL.mov", std::nullopt},
        {"NEWS_POOL-CLIP.mov", std::nullopt},
        {"press-handout-clip.mov", QStringLiteral("Press handout")},
        {"film_epk_cut.mov", QStringLiteral("EPK")},
        {"EPK-trailer.mov", QStringLiteral("EPK")},
        {"pepkin.mov", std::nullopt},
    };
    for (const auto &[name, expected] : handouts)
        EXPECT_EQ(detectHandout(QString::fromUtf8(name)), expected) << name;

    // The first name holds two markers, and Epidemic Sound wins although "artlist" comes earlier
    // in the text.
    const std::pair<const char *, std::optional<QString>> libraries[] = {
        {"artlist-epidemic-theme.mp3", QStringLiteral("Epidemic Sound")},
        {"Artlist_song.wav", QStringLiteral("Artlist")},
        {"musicbed-x.mp3", QStringLiteral("Musicbed")},
        {"soundsnap_whoosh.wav", QStringLiteral("Soundsnap")},
        {"SoundStripe.mp3", QStringLiteral("Soundstripe")},
        {"motion_array_hit.wav", QStringLiteral("Motion Array")},
        {"MotionArray.wav", QStringLiteral("Motion Array")},
        {"storyblocks-bed.mp3", QStringLiteral("Storyblocks")},
        {"envato-elements.mp3", QStringLiteral("Envato Elements")},
        {"song.mp3", std::nullopt},
    };
    for (const auto &[name, expected] : libraries)
        EXPECT_EQ(detectMusicLibrary(QString::fromUtf8(name)), expected) << name;
}
