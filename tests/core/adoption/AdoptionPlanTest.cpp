/*
 * Turns batch items into adoption plans and compares the result with tables of expected values:
 * the kind chosen, the key cut from the name, and the log row and source draft for each kind. A
 * case starts from named(), adds only the clues it is about and compares the complete row, so a
 * value in the wrong column fails as surely as a wrong value. Facts that would come from outside,
 * such as a digest, a looked-up title or the engine's output, are passed in as arguments, so no
 * media file is created and nothing is fetched. The watch page test changes an endpoint and has to
 * put it back.
 */
#include "core/adoption/AdoptionPlan.h"

#include "core/base/Endpoints.h"

#include <gtest/gtest.h>

using namespace AdoptionPlan;

namespace {

// The start differs from the 56 repeated letters on purpose: photo rows expect 0123abcd in the
// sixth column and the whole string in the last, which shows that the short form is cut from the
// front of the digest.
const QString kDigest = QStringLiteral("0123abcd") + QString(56, QLatin1Char('e'));

// Fills in only the name and a path under /outside/; every other field keeps BatchItem's default,
// so a case that sets nothing has no clue to any kind.
BatchItem named(const QString &filename)
{
    BatchItem item;
    item.filename = filename;
    item.url = QStringLiteral("/outside/") + filename;
    return item;
}

} // namespace

// The tests for a kind run in a fixed order: image, audio, screen recording, stock or wire, video
// id. Most cases set clues for two or more kinds at once, so swapping two steps shows up. A
// handout type together with a video id must give StockWire, for example, not YouTube.
TEST(AdoptionPlanKind, FirstMatchingTestDecides)
{
    struct Case
    {
        const char *name;
        // Changes the item in place after it was named. The name is f.mp4 in every case, so the
        // image case also shows that the flag decides and not the extension.
        std::function<void(BatchItem &)> set;
        Kind kind;
        const char *label;
    };
    // The last entries set one clue or none: isWire is enough without a provider or handout type,
    // and an item with no clue falls through to Unsupported, whose label is a full phrase.
    const Case cases[] = {
        {"image wins over stock and id",
         [](BatchItem &i) { i.isImage = true; i.stockProvider = QStringLiteral("Getty Images"); i.youtubeId = QStringLiteral("abcdefghijk"); },
         Kind::Image, "image"},
        {"audio before screen recording",
         [](BatchItem &i) { i.isAudioFile = true; i.isScreenRecording = true; }, Kind::Audio, "audio"},
        {"screen recording before wire",
         [](BatchItem &i) { i.isScreenRecording = true; i.isWire = true; }, Kind::ScreenRecording,
         "screen recording"},
        {"handout before video id",
         [](BatchItem &i) { i.handoutType = QStringLiteral("EPK"); i.youtubeId = QStringLiteral("abcdefghijk"); }, Kind::StockWire,
         "stock/wire"},
        {"wire alone", [](BatchItem &i) { i.isWire = true; }, Kind::StockWire, "stock/wire"},
        {"video id", [](BatchItem &i) { i.youtubeId = QStringLiteral("abcdefghijk"); }, Kind::YouTube, "youtube"},
        {"nothing", [](BatchItem &) {}, Kind::Unsupported, "no supported source metadata"},
    };
    for (const Case &c : cases) {
        // A fresh item for each case, because set() only adds clues. With a shared one, isImage
        // from the first case would stay on and make every later case an image.
        BatchItem item = named(QStringLiteral("f.mp4"));
        c.set(item);
        EXPECT_EQ(kindOf(item), c.kind) << c.name;
        EXPECT_EQ(kindLabel(kindOf(item)), QString::fromUtf8(c.label)) << c.name;
    }
}

// The key is the first twenty characters as a reader counts them. The 12 characters of the first
// name pass unchanged, without padding; the 25 letters a to y are cut after t, the twentieth.
TEST(AdoptionPlanKey, FirstTwentyUserPerceivedCharacters)
{
    EXPECT_EQ(nameKey(QStringLiteral("short name.m")), QStringLiteral("short name.m"));
    EXPECT_EQ(nameKey(QStringLiteral("abcdefghijklmnopqrstuvwxy")), QStringLiteral("abcdefghijklmnopqrst"));
    // A flag is one character of four code units.
    const QString flags = QString::fromUtf8("\U0001F1E9\U0001F1EA").repeated(21);
    // The 21 flags take 84 code units and 20 of them take 80. Cutting at 20 code units would leave
    // only five flags, and counting code points would leave ten.
    EXPECT_EQ(nameKey(flags), QString::fromUtf8("\U0001F1E9\U0001F1EA").repeated(20));
}

// Each of the first three columns has its own fallback. The creator falls back to the file name,
// the credit to the stock provider and then the file name, and the caption straight to the file
// name.
TEST(AdoptionPlanPhoto, RowAndDraftFromIptcOrStockClues)
{
    struct Case
    {
        const char *name;
        const char *creator, *credit, *caption, *provider, *asset;
        // Filled by position: the third value is the title, the fourth the address, the sixth the
        // id, the seventh the file name and the ninth the digest. A field inserted into LogRow
        // would shift every table here.
        LogRow row;
        const char *draftProvider, *draftAsset, *draftAgency, *draftCreator;
    };
    // In the stock case the creator A reaches the row but not the draft, which names the provider
    // and asset instead. The asset id 123 goes to the draft only; the row's sixth column keeps the
    // digest's start.
    const Case cases[] = {
        {"iptc only", "A", "B", "C", "", "",
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral(""), QStringLiteral("NA"), QStringLiteral("0123abcd"), QStringLiteral("p.jpg"), QStringLiteral(""), kDigest}, "", "", "B", "A"},
        {"stock with creator", "A", "", "", "iStock", "123",
         {QStringLiteral("A"), QStringLiteral("iStock"), QStringLiteral("p.jpg"), QStringLiteral(""), QStringLiteral("NA"), QStringLiteral("0123abcd"), QStringLiteral("p.jpg"), QStringLiteral(""), kDigest}, "iStock", "123", "", ""},
        {"nothing known", "", "", "", "", "",
         {QStringLiteral("p.jpg"), QStringLiteral("p.jpg"), QStringLiteral("p.jpg"), QStringLiteral(""), QStringLiteral("NA"), QStringLiteral("0123abcd"), QStringLiteral("p.jpg"), QStringLiteral(""), kDigest}, "", "", "", ""},
    };
    for (const Case &c : cases) {
        BatchItem item = named(QStringLiteral("p.jpg"));
        item.isImage = true;
        item.iptcCreator = QString::fromUtf8(c.creator);
        item.iptcCredit = QString::fromUtf8(c.credit);
        item.iptcCaption = QString::fromUtf8(c.caption);
        item.stockProvider = QString::fromUtf8(c.provider);
        item.stockAssetId = QString::fromUtf8(c.asset);
        // The digest comes from the caller, so the plan can be made although p.jpg does not exist.
        const Plan plan = photo(item, kDigest);
        EXPECT_EQ(plan.row, c.row) << c.name;
        // Photos are filed under Stock even when no provider is known, as the first and last cases
        // show.
        EXPECT_EQ(plan.draft.category, SourceCategory::Stock) << c.name;
        EXPECT_EQ(plan.draft.title, c.row.title) << c.name;
        EXPECT_EQ(plan.draft.provider, QString::fromUtf8(c.draftProvider)) << c.name;
        EXPECT_EQ(plan.draft.assetId, QString::fromUtf8(c.draftAsset)) << c.name;
        EXPECT_EQ(plan.draft.agency, QString::fromUtf8(c.draftAgency)) << c.name;
        EXPECT_EQ(plan.draft.creator, QString::fromUtf8(c.draftCreator)) << c.name;
        // The key is built from the file name in every case, also where a provider and asset id
        // are known.
        EXPECT_EQ(plan.sourceKey(), QStringLiteral("filename::p.jpg")) << c.name;
    }
}

// The source is the library, else the artist, else the word audio, and it fills the first two
// columns. The title is the tag's, else the file name. Only the case with a library is filed under
// Music; an artist alone leaves it Manual.
TEST(AdoptionPlanAudio, RowAndDraftFromLibraryArtistAndTitle)
{
    struct Case
    {
        const char *name;
        const char *library, *artist, *title;
        const char *source, *rowTitle;
        SourceCategory category;
    };
    // Longer than twenty characters, so the cut key in the sixth column can be told from the full
    // name in the seventh.
    const char *file = "a very long audio file name.mp3";
    const Case cases[] = {
        {"library, artist, title", "Artlist", "A", "T", "Artlist", "T", SourceCategory::Music},
        {"artist only", "", "A", "", "A", file, SourceCategory::Manual},
        {"no tags", "", "", "", "audio", file, SourceCategory::Manual},
    };
    for (const Case &c : cases) {
        BatchItem item = named(QString::fromUtf8(file));
        item.isAudioFile = true;
        item.musicLibrary = QString::fromUtf8(c.library);
        item.audioArtist = QString::fromUtf8(c.artist);
        item.audioTitle = QString::fromUtf8(c.title);
        const Plan plan = audio(item);
        EXPECT_EQ(plan.row, (LogRow{QString::fromUtf8(c.source), QString::fromUtf8(c.source), QString::fromUtf8(c.rowTitle), QStringLiteral(""), QStringLiteral(""), QStringLiteral("a very long audio fi"), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral("")}))
            << c.name;
        EXPECT_EQ(plan.draft.category, c.category) << c.name;
        EXPECT_EQ(plan.draft.title, QString::fromUtf8(c.rowTitle)) << c.name;
        // The draft takes the tags as they are, without the row's fallbacks. With no tags the row
        // says audio while agency and creator stay empty.
        EXPECT_EQ(plan.draft.agency, QString::fromUtf8(c.library)) << c.name;
        EXPECT_EQ(plan.draft.creator, QString::fromUtf8(c.artist)) << c.name;
        // Holds for the untagged file too, whose draft has neither agency nor creator.
        EXPECT_FALSE(plan.saveOnlyWhenPopulated) << c.name;
    }
}

// The full file name serves as title in row and draft, and only the sixth column is cut, after the
// first three digits of the year. The fixed words screen recording fill both source columns and
// the draft's notes.
TEST(AdoptionPlanScreenRecording, NamedByItsFileAndNoted)
{
    const QString file = QStringLiteral("Screen Recording 2024-01-02 at 10.11.12.mov"); // 43 characters
    const Plan plan = screenRecording(named(file));
    EXPECT_EQ(plan.row, (LogRow{QStringLiteral("screen recording"), QStringLiteral("screen recording"), file, QStringLiteral(""), QStringLiteral(""), QStringLiteral("Screen Recording 202"), file, QStringLiteral(""), QStringLiteral("")}));
    EXPECT_EQ(plan.draft.category, SourceCategory::Manual);
    EXPECT_EQ(plan.draft.title, file);
    EXPECT_EQ(plan.draft.notes, QStringLiteral("screen recording"));
    EXPECT_FALSE(plan.saveOnlyWhenPopulated);
}

// Several choices meet here. A handout type replaces the provider as the row's source, an asset id
// replaces the cut file name as the row's id, and a detail page is given only for an asset id with
// one of two exact provider spellings. Without that page the scanned title is passed over as well,
// and the file name is used.
TEST(AdoptionPlanStock, RowAndDraftOfStockWireAndHandoutFiles)
{
    // The expected address comes from the function itself and only its ending is pinned, so the
    // table does not depend on the host. The check is an ASSERT because the first three rows are
    // built from this value.
    const QString page = detailPageAddress(QStringLiteral("A1"));
    ASSERT_TRUE(page.endsWith(QStringLiteral("/detail/A1"))) << page.toStdString();
    struct Case
    {
        const char *name;
        const char *provider, *asset, *handout, *reuters, *fetched;
        bool wire;
        // The outcome of a title look-up made beforehand: a title, or nullopt when there was none.
        // The first case passes a title that must lose to the scanned one.
        std::optional<QString> lookedUp;
        LogRow row;
        const char *agency;
    };
    // The name contains A1, yet the cases without an asset id expect the cut name and not A1, so
    // the id comes from the item's field. The twentieth character is the space after long, and the
    // key keeps it.
    const char *file = "gettyimages-A1-long file name.mp4";
    const Case cases[] = {
        {"agency asset with scanned title", "Getty Images", "A1", "", "", "Scanned", false, QStringLiteral("ignored"),
         {QStringLiteral("Getty Images"), QStringLiteral("Getty Images"), QStringLiteral("Scanned"), page, QStringLiteral(""), QStringLiteral("A1"), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral("")}, ""},
        {"agency asset, look-up found", "Gettyimages", "A1", "", "", "", false, QStringLiteral("Looked up"),
         {QStringLiteral("Gettyimages"), QStringLiteral("Gettyimages"), QStringLiteral("Looked up"), page, QStringLiteral(""), QStringLiteral("A1"), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral("")}, ""},
        {"agency asset, look-up failed", "Getty Images", "A1", "", "Wire title", "", false, std::nullopt,
         {QStringLiteral("Getty Images"), QStringLiteral("Getty Images"), QStringLiteral("Wire title"), page, QStringLiteral(""), QStringLiteral("A1"), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral("")}, ""},
        {"other spelling: no page", "getty images", "A1", "", "", "Scanned", false, std::nullopt,
         {QStringLiteral("getty images"), QStringLiteral("getty images"), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral(""), QStringLiteral("A1"), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral("")}, ""},
        {"no asset id", "Pond5", "", "", "", "", false, std::nullopt,
         {QStringLiteral("Pond5"), QStringLiteral("Pond5"), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral(""), QStringLiteral("gettyimages-A1-long "), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral("")}, ""},
        {"wire", "P", "", "", "", "", true, std::nullopt,
         {QStringLiteral("P"), QStringLiteral("P"), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral(""), QStringLiteral("gettyimages-A1-long "), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral("")}, "P"},
        {"handout and provider", "P", "", "EPK", "", "", false, std::nullopt,
         {QStringLiteral("EPK"), QStringLiteral("EPK"), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral(""), QStringLiteral("gettyimages-A1-long "), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral("")}, ""},
        {"wire without names", "", "", "", "", "", true, std::nullopt,
         {QStringLiteral(""), QStringLiteral(""), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral(""), QStringLiteral("gettyimages-A1-long "), QString::fromUtf8(file), QStringLiteral(""), QStringLiteral("")}, ""},
    };
    for (const Case &c : cases) {
        BatchItem item = named(QString::fromUtf8(file));
        item.stockProvider = QString::fromUtf8(c.provider);
        item.stockAssetId = QString::fromUtf8(c.asset);
        item.handoutType = QString::fromUtf8(c.handout);
        item.reutersTitle = QString::fromUtf8(c.reuters);
        item.fetchedTitle = QString::fromUtf8(c.fetched);
        item.isWire = c.wire;
        const Plan plan = stock(item, c.lookedUp);
        EXPECT_EQ(plan.row, c.row) << c.name;
        // The plan repeats the row's address, and both are empty where there is no detail page.
        EXPECT_EQ(plan.obtainedURL, c.row.url) << c.name;
        EXPECT_EQ(plan.draft.category, SourceCategory::Stock) << c.name;
        EXPECT_EQ(plan.draft.title, c.row.title) << c.name;
        // The provider is kept as given, even where the row names the handout. With provider P and
        // type EPK the row says EPK, while the draft has P as provider and EPK in its notes.
        EXPECT_EQ(plan.draft.provider, QString::fromUtf8(c.provider)) << c.name;
        // Only the wire cases copy the provider into the agency; the wire item without names
        // leaves it empty.
        EXPECT_EQ(plan.draft.agency, QString::fromUtf8(c.agency)) << c.name;
        EXPECT_EQ(plan.draft.assetId, QString::fromUtf8(c.asset)) << c.name;
        EXPECT_EQ(plan.draft.notes, QString::fromUtf8(c.handout)) << c.name;
    }
}

// The engine's lines are read by position: id, title, uploader id, channel, uploader, date. The
// row puts the uploader id first and the uploader second, with the channel used when the uploader
// is empty.
TEST(AdoptionPlanVideoId, RowFromTheEnginesSixLines)
{
    // The name carries one id in brackets, while most cases report another. The row must take the
    // engine's id and keep the watch address it was handed.
    const QString file = QStringLiteral("clip [abcdefghijk].mp4");
    const QString watch = QStringLiteral("https://video.example/watch?v=abcdefghijk");
    struct Case
    {
        const char *name;
        QStringList lines;
        LogRow row;
    };
    // Fallbacks apply to text that is empty after trimming. An uploader id of two spaces becomes
    // unknown, while NA counts as text and stays. Trimming also removes the carriage returns of
    // Windows line ends.
    const Case cases[] = {
        {"uploader named", {QStringLiteral("abcdefghijk"), QStringLiteral("Title"), QStringLiteral("@user"), QStringLiteral("Channel"), QStringLiteral("Uploader"), QStringLiteral("2024-01-02")},
         {QStringLiteral("@user"), QStringLiteral("Uploader"), QStringLiteral("Title"), watch, QStringLiteral("2024-01-02"), QStringLiteral("abcdefghijk"), file, QStringLiteral(""), QStringLiteral("")}},
        {"no uploader: the channel", {QStringLiteral("id"), QStringLiteral("T"), QStringLiteral("u"), QStringLiteral("Channel"), QStringLiteral(""), QStringLiteral("NA")},
         {QStringLiteral("u"), QStringLiteral("Channel"), QStringLiteral("T"), watch, QStringLiteral("NA"), QStringLiteral("id"), file, QStringLiteral(""), QStringLiteral("")}},
        {"empty uploader id: unknown", {QStringLiteral("id"), QStringLiteral("T"), QStringLiteral("  "), QStringLiteral("C"), QStringLiteral("U"), QStringLiteral("d")},
         {QStringLiteral("unknown"), QStringLiteral("U"), QStringLiteral("T"), watch, QStringLiteral("d"), QStringLiteral("id"), file, QStringLiteral(""), QStringLiteral("")}},
        {"placeholders kept", {QStringLiteral("id"), QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("NA")},
         {QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("NA"), watch, QStringLiteral("NA"), QStringLiteral("id"), file, QStringLiteral(""), QStringLiteral("")}},
        {"trimmed, lines past the sixth ignored", {QStringLiteral(" id\r"), QStringLiteral("\tT "), QStringLiteral("u"), QStringLiteral("c"), QStringLiteral("U "), QStringLiteral("d\r"), QStringLiteral("seventh")},
         {QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("T"), watch, QStringLiteral("d"), QStringLiteral("id"), file, QStringLiteral(""), QStringLiteral("")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(videoIdRow(named(file), watch, c.lines), c.row) << c.name;
}

TEST(AdoptionPlanVideoId, WatchPageTakesTheIdAsItStands)
{
    // Replaces the watch page's address so the whole result can be compared. The address is only
    // put together, not opened, so nothing has to listen there.
    Endpoints::setOverride(Endpoint::WatchPage, QUrl(QStringLiteral("http://127.0.0.1:8/watch")));
    EXPECT_EQ(watchPageAddress(QStringLiteral("a-b_c123XYZ")), QStringLiteral("http://127.0.0.1:8/watch?v=a-b_c123XYZ"));
    // The override is set through a static call and would carry over into later tests. The check
    // above is an EXPECT, so this line is reached even when it fails.
    Endpoints::clearOverrides();
}
