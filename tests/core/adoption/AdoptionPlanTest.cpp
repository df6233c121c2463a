#include "core/adoption/AdoptionPlan.h"

#include "core/base/Endpoints.h"

#include <gtest/gtest.h>

using namespace AdoptionPlan;

namespace {

const QString kDigest = QStringLiteral("0123abcd") + QString(56, QLatin1Char('e'));

BatchItem named(const QString &filename)
{
    BatchItem item;
    item.filename = filename;
    item.url = QStringLiteral("/outside/") + filename;
    return item;
}

} // namespace

TEST(AdoptionPlanKind, FirstMatchingTestDecides)
{
    struct Case
    {
        const char *name;
        std::function<void(BatchItem &)> set;
        Kind kind;
        const char *label;
    };
    const Case cases[] = {
        {"image wins over stock and id",
         [](BatchItem &i) { i.isImage = true; i.stockProvider = "Getty Images"; i.youtubeId = "abcdefghijk"; },
         Kind::Image, "image"},
        {"audio before screen recording",
         [](BatchItem &i) { i.isAudioFile = true; i.isScreenRecording = true; }, Kind::Audio, "audio"},
        {"screen recording before wire",
         [](BatchItem &i) { i.isScreenRecording = true; i.isWire = true; }, Kind::ScreenRecording,
         "screen recording"},
        {"handout before video id",
         [](BatchItem &i) { i.handoutType = "EPK"; i.youtubeId = "abcdefghijk"; }, Kind::StockWire,
         "stock/wire"},
        {"wire alone", [](BatchItem &i) { i.isWire = true; }, Kind::StockWire, "stock/wire"},
        {"video id", [](BatchItem &i) { i.youtubeId = "abcdefghijk"; }, Kind::YouTube, "youtube"},
        {"nothing", [](BatchItem &) {}, Kind::Unsupported, "no supported source metadata"},
    };
    for (const Case &c : cases) {
        BatchItem item = named("f.mp4");
        c.set(item);
        EXPECT_EQ(kindOf(item), c.kind) << c.name;
        EXPECT_EQ(kindLabel(kindOf(item)), c.label) << c.name;
    }
}

TEST(AdoptionPlanKey, FirstTwentyUserPerceivedCharacters)
{
    EXPECT_EQ(nameKey("short name.m"), "short name.m");
    EXPECT_EQ(nameKey("abcdefghijklmnopqrstuvwxy"), "abcdefghijklmnopqrst");
    // A flag is one character of four code units.
    const QString flags = QString::fromUtf8("\U0001F1E9\U0001F1EA").repeated(21);
    EXPECT_EQ(nameKey(flags), QString::fromUtf8("\U0001F1E9\U0001F1EA").repeated(20));
}

TEST(AdoptionPlanPhoto, RowAndDraftFromIptcOrStockClues)
{
    struct Case
    {
        const char *name;
        const char *creator, *credit, *caption, *provider, *asset;
        LogRow row;
        const char *draftProvider, *draftAsset, *draftAgency, *draftCreator;
    };
    const Case cases[] = {
        {"iptc only", "A", "B", "C", "", "",
         {"A", "B", "C", "", "NA", "0123abcd", "p.jpg", "", kDigest}, "", "", "B", "A"},
        {"stock with creator", "A", "", "", "iStock", "123",
         {"A", "iStock", "p.jpg", "", "NA", "0123abcd", "p.jpg", "", kDigest}, "iStock", "123", "", ""},
        {"nothing known", "", "", "", "", "",
         {"p.jpg", "p.jpg", "p.jpg", "", "NA", "0123abcd", "p.jpg", "", kDigest}, "", "", "", ""},
    };
    for (const Case &c : cases) {
        BatchItem item = named("p.jpg");
        item.isImage = true;
        item.iptcCreator = c.creator;
        item.iptcCredit = c.credit;
        item.iptcCaption = c.caption;
        item.stockProvider = c.provider;
        item.stockAssetId = c.asset;
        const Plan plan = photo(item, kDigest);
        EXPECT_EQ(plan.row, c.row) << c.name;
        EXPECT_EQ(plan.draft.category, SourceCategory::Stock) << c.name;
        EXPECT_EQ(plan.draft.title, c.row.title) << c.name;
        EXPECT_EQ(plan.draft.provider, c.draftProvider) << c.name;
        EXPECT_EQ(plan.draft.assetId, c.draftAsset) << c.name;
        EXPECT_EQ(plan.draft.agency, c.draftAgency) << c.name;
        EXPECT_EQ(plan.draft.creator, c.draftCreator) << c.name;
        EXPECT_EQ(plan.sourceKey(), "filename::p.jpg") << c.name;
    }
}

TEST(AdoptionPlanAudio, RowAndDraftFromLibraryArtistAndTitle)
{
    struct Case
    {
        const char *name;
        const char *library, *artist, *title;
        const char *source, *rowTitle;
        SourceCategory category;
    };
    const char *file = "a very long audio file name.mp3";
    const Case cases[] = {
        {"library, artist, title", "Artlist", "A", "T", "Artlist", "T", SourceCategory::Music},
        {"artist only", "", "A", "", "A", file, SourceCategory::Manual},
        {"no tags", "", "", "", "audio", file, SourceCategory::Manual},
    };
    for (const Case &c : cases) {
        BatchItem item = named(file);
        item.isAudioFile = true;
        item.musicLibrary = c.library;
        item.audioArtist = c.artist;
        item.audioTitle = c.title;
        const Plan plan = audio(item);
        EXPECT_EQ(plan.row, (LogRow{c.source, c.source, c.rowTitle, "", "", "a very long audio fi", file, "", ""}))
            << c.name;
        EXPECT_EQ(plan.draft.category, c.category) << c.name;
        EXPECT_EQ(plan.draft.title, c.rowTitle) << c.name;
        EXPECT_EQ(plan.draft.agency, c.library) << c.name;
        EXPECT_EQ(plan.draft.creator, c.artist) << c.name;
        EXPECT_FALSE(plan.saveOnlyWhenPopulated) << c.name;
    }
}

TEST(AdoptionPlanScreenRecording, NamedByItsFileAndNoted)
{
    const QString file = "Screen Recording 2024-01-02 at 10.11.12.mov"; // 43 characters
    const Plan plan = screenRecording(named(file));
    EXPECT_EQ(plan.row, (LogRow{"screen recording", "screen recording", file, "", "", "Screen Recording 202", file, "", ""}));
    EXPECT_EQ(plan.draft.category, SourceCategory::Manual);
    EXPECT_EQ(plan.draft.title, file);
    EXPECT_EQ(plan.draft.notes, "screen recording");
    EXPECT_FALSE(plan.saveOnlyWhenPopulated);
}

TEST(AdoptionPlanStock, RowAndDraftOfStockWireAndHandoutFiles)
{
    const QString page = detailPageAddress("A1");
    ASSERT_TRUE(page.endsWith("/detail/A1")) << page.toStdString();
    struct Case
    {
        const char *name;
        const char *provider, *asset, *handout, *reuters, *fetched;
        bool wire;
        std::optional<QString> lookedUp;
        LogRow row;
        const char *agency;
    };
    const char *file = "gettyimages-A1-long file name.mp4";
    const Case cases[] = {
        {"agency asset with scanned title", "Getty Images", "A1", "", "", "Scanned", false, QString("ignored"),
         {"Getty Images", "Getty Images", "Scanned", page, "", "A1", file, "", ""}, ""},
        {"agency asset, look-up found", "Gettyimages", "A1", "", "", "", false, QString("Looked up"),
         {"Gettyimages", "Gettyimages", "Looked up", page, "", "A1", file, "", ""}, ""},
        {"agency asset, look-up failed", "Getty Images", "A1", "", "Wire title", "", false, std::nullopt,
         {"Getty Images", "Getty Images", "Wire title", page, "", "A1", file, "", ""}, ""},
        {"other spelling: no page", "getty images", "A1", "", "", "Scanned", false, std::nullopt,
         {"getty images", "getty images", file, "", "", "A1", file, "", ""}, ""},
        {"no asset id", "Pond5", "", "", "", "", false, std::nullopt,
         {"Pond5", "Pond5", file, "", "", "gettyimages-A1-long ", file, "", ""}, ""},
        {"wire", "P", "", "", "", "", true, std::nullopt,
         {"P", "P", file, "", "", "gettyimages-A1-long ", file, "", ""}, "P"},
        {"handout and provider", "P", "", "EPK", "", "", false, std::nullopt,
         {"EPK", "EPK", file, "", "", "gettyimages-A1-long ", file, "", ""}, ""},
        {"wire without names", "", "", "", "", "", true, std::nullopt,
         {"", "", file, "", "", "gettyimages-A1-long ", file, "", ""}, ""},
    };
    for (const Case &c : cases) {
        BatchItem item = named(file);
        item.stockProvider = c.provider;
        item.stockAssetId = c.asset;
        item.handoutType = c.handout;
        item.reutersTitle = c.reuters;
        item.fetchedTitle = c.fetched;
        item.isWire = c.wire;
        const Plan plan = stock(item, c.lookedUp);
        EXPECT_EQ(plan.row, c.row) << c.name;
        EXPECT_EQ(plan.obtainedURL, c.row.url) << c.name;
        EXPECT_EQ(plan.draft.category, SourceCategory::Stock) << c.name;
        EXPECT_EQ(plan.draft.title, c.row.title) << c.name;
        EXPECT_EQ(plan.draft.provider, c.provider) << c.name;
        EXPECT_EQ(plan.draft.agency, c.agency) << c.name;
        EXPECT_EQ(plan.draft.assetId, c.asset) << c.name;
        EXPECT_EQ(plan.draft.notes, c.handout) << c.name;
    }
}

TEST(AdoptionPlanVideoId, RowFromTheEnginesSixLines)
{
    const QString file = QStringLiteral("clip [abcdefghijk].mp4");
    const QString watch = QStringLiteral("https://video.example/watch?v=abcdefghijk");
    struct Case
    {
        const char *name;
        QStringList lines;
        LogRow row;
    };
    const Case cases[] = {
        {"uploader named", {"abcdefghijk", "Title", "@user", "Channel", "Uploader", "2024-01-02"},
         {"@user", "Uploader", "Title", watch, "2024-01-02", "abcdefghijk", file, "", ""}},
        {"no uploader: the channel", {"id", "T", "u", "Channel", "", "NA"},
         {"u", "Channel", "T", watch, "NA", "id", file, "", ""}},
        {"empty uploader id: unknown", {"id", "T", "  ", "C", "U", "d"},
         {"unknown", "U", "T", watch, "d", "id", file, "", ""}},
        {"placeholders kept", {"id", "NA", "NA", "NA", "NA", "NA"},
         {"NA", "NA", "NA", watch, "NA", "id", file, "", ""}},
        {"trimmed, lines past the sixth ignored", {" id\r", "\tT ", "u", "c", "U ", "d\r", "seventh"},
         {"u", "U", "T", watch, "d", "id", file, "", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(videoIdRow(named(file), watch, c.lines), c.row) << c.name;
}

TEST(AdoptionPlanVideoId, WatchPageTakesTheIdAsItStands)
{
    Endpoints::setOverride(Endpoint::WatchPage, QUrl("http://127.0.0.1:8/watch"));
    EXPECT_EQ(watchPageAddress("a-b_c123XYZ"), "http://127.0.0.1:8/watch?v=a-b_c123XYZ");
    Endpoints::clearOverrides();
}
