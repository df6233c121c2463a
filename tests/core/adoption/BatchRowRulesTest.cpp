/*
 * Checks what a batch row says about its item: the source tag, the status line and the evidence
 * behind them. The tag and the status line are chosen by tests in a fixed order where the first
 * match decides, so many table rows set two competing facts to pin that order down. Items come
 * from itemWith, which takes a status and, where needed, a lambda that fills in more fields.
 * Expected values are written as positional aggregates, so a new member order in those structs
 * would change what the tables mean.
 */
#include "core/adoption/AnalysisTag.h"
#include "core/adoption/BatchEvidence.h"
#include "core/adoption/BatchStatusLine.h"

#include "BatchItemBuilder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace BatchRowRules;
using Status = BatchItem::Status;
using Analysis = ExternalFileAdoption::FilenameAnalysis;

namespace {

// Having namespace scope, it can be used in the lambdas below without a capture.
const Analysis kIdInName = Analysis::youtubeIdFound(QStringLiteral("dQw4w9WgXcQ"));

} // namespace

// Audio wins over image and wire, a screen recording over an id in its name, and an image over a
// stored title. A handout type alone is enough for the STOCK tag, with the same tip as a stock
// provider.
TEST(BatchAnalysisTag, EveryRowOfTheTableInItsOrder)
{
    // An id that is only in the filename is weak evidence. It gives a red YT while the item is
    // being checked or once it is logged, but a neutral "?" while a URL is still needed. A
    // searchable name also gives "?", in orange and not neutral, so the label alone does not tell
    // the two apart.
    const struct
    {
        const char *name;
        // For images, a date or a credit is enough for the green tag. A caption alone is not, and
        // the tip then reads "no embedded metadata" even though the caption is set.
        BatchItem item;
        // The values stand in the order label, neutral, tone, fill percent, tip.
        AnalysisTag expected;
    } cases[] = {
        {"audio and image is audio",
         itemWith(Status::NeedsURL, [](BatchItem &i) { i.isAudioFile = true; i.isImage = true; }),
         {QStringLiteral("AUDIO"), false, BatchTone::Purple, 15, QStringLiteral("audio file")}},
        {"audio wire file is audio, with its library",
         itemWith(Status::Identified, [](BatchItem &i) { i.isAudioFile = true; i.isWire = true; i.musicLibrary = QStringLiteral("Artlist"); }),
         {QStringLiteral("AUDIO"), false, BatchTone::Purple, 15, QStringLiteral("music library: Artlist")}},
        {"wire with an empty provider",
         itemWith(Status::Identified, [](BatchItem &i) { i.isWire = true; }),
         {QStringLiteral("STOCK"), false, BatchTone::Blue, 15, QStringLiteral("wire service: ")}},
        {"wire with its provider",
         itemWith(Status::Identified, [](BatchItem &i) { i.isWire = true; i.stockProvider = QStringLiteral("Reuters"); }),
         {QStringLiteral("STOCK"), false, BatchTone::Blue, 15, QStringLiteral("wire service: Reuters")}},
        {"stock", itemWith(Status::Identified, [](BatchItem &i) { i.stockProvider = QStringLiteral("Getty Images"); }),
         {QStringLiteral("STOCK"), false, BatchTone::Blue, 15, QStringLiteral("stock/licensed provider detected")}},
        {"handout only", itemWith(Status::NeedsURL, [](BatchItem &i) { i.handoutType = QStringLiteral("EPK"); }),
         {QStringLiteral("STOCK"), false, BatchTone::Blue, 15, QStringLiteral("stock/licensed provider detected")}},
        {"screen recording with an id in its name",
         itemWith(Status::NeedsURL, [](BatchItem &i) { i.isScreenRecording = true; i.analysis = kIdInName; }),
         {QStringLiteral("SCREEN"), false, BatchTone::Orange, 15, QStringLiteral("screen recording - may need clearance")}},
        {"image with a date only", itemWith(Status::Identified, [](BatchItem &i) { i.isImage = true; i.iptcDate = QStringLiteral("2024"); }),
         {QStringLiteral("IMG"), false, BatchTone::Green, 18, QStringLiteral("image with embedded metadata")}},
        {"image with a credit only", itemWith(Status::NeedsURL, [](BatchItem &i) { i.isImage = true; i.iptcCredit = QStringLiteral("AP"); }),
         {QStringLiteral("IMG"), false, BatchTone::Green, 18, QStringLiteral("image with embedded metadata")}},
        {"image with a caption only is neutral",
         itemWith(Status::NeedsURL, [](BatchItem &i) { i.isImage = true; i.iptcCaption = QStringLiteral("A harbour"); }),
         {QStringLiteral("IMG"), true, BatchTone::Secondary, 5, QStringLiteral("image file, no embedded metadata")}},
        {"image with a stored title is still an image",
         itemWith(Status::Identified, [](BatchItem &i) { i.isImage = true; i.youtubeTitle = QStringLiteral("Cats"); }),
         {QStringLiteral("IMG"), true, BatchTone::Secondary, 5, QStringLiteral("image file, no embedded metadata")}},
        {"stored title without an id",
         itemWith(Status::Identified, [](BatchItem &i) { i.youtubeTitle = QStringLiteral("Cats"); i.analysis = Analysis::garbage(); }),
         {QStringLiteral("YT"), false, BatchTone::Red, 15, QStringLiteral("YouTube source verified")}},
        {"stored id", itemWith(Status::Identified, [](BatchItem &i) { i.youtubeId = QStringLiteral("dQw4w9WgXcQ"); }),
         {QStringLiteral("YT"), false, BatchTone::Red, 15, QStringLiteral("YouTube source verified")}},
        {"id in the name while checking", itemWith(Status::Checking, [](BatchItem &i) { i.analysis = kIdInName; }),
         {QStringLiteral("YT"), false, BatchTone::Red, 15, QStringLiteral("YouTube-style ID found in filename")}},
        {"id in the name, logged",
         itemWith(Status::Identified, [](BatchItem &i) { i.analysis = kIdInName; i.alreadyLogged = true; }),
         {QStringLiteral("YT"), false, BatchTone::Red, 15, QStringLiteral("YouTube-style ID found in filename")}},
        {"id in the name, unconfirmed", itemWith(Status::NeedsURL, [](BatchItem &i) { i.analysis = kIdInName; }),
         {QStringLiteral("?"), true, BatchTone::Secondary, 5, QStringLiteral("possible platform ID detected; source not confirmed")}},
        {"searchable", itemWith(Status::NeedsURL, [](BatchItem &i) { i.analysis = Analysis::searchable(QStringLiteral("harbour at dawn")); }),
         {QStringLiteral("?"), false, BatchTone::Orange, 15, QStringLiteral("unidentified, click to add details")}},
        {"garbage", itemWith(Status::NeedsURL, [](BatchItem &i) { i.analysis = Analysis::garbage(); }),
         {QStringLiteral("-"), true, BatchTone::Secondary, 5, QStringLiteral("unidentified")}},
        {"unknown", itemWith(Status::Pending), {QStringLiteral("-"), true, BatchTone::Secondary, 5, QStringLiteral("unidentified")}},
    };
    for (const auto &c : cases) {
        const AnalysisTag tag = analysisTag(c.item);
        EXPECT_EQ(tag.label, c.expected.label) << c.name;
        EXPECT_EQ(tag.neutral, c.expected.neutral) << c.name;
        EXPECT_EQ(tag.tip, c.expected.tip) << c.name;
        // The Secondary tone and the 5 given for neutral rows are not compared; those rows fix
        // only the label, the neutral flag and the tip.
        if (!c.expected.neutral) {
            EXPECT_EQ(tag.tone, c.expected.tone) << c.name;
            EXPECT_EQ(tag.fillPercent, c.expected.fillPercent) << c.name;
        }
    }
}

// Adopted comes before logged, and logged before stock. Audio files and screen recordings are
// tested before the needs-URL status, so they keep their own lines where another item in that
// status would read "click to identify".
TEST(BatchStatusLine, FirstMatchingTestDecidesWithItsBlocks)
{
    using Kind = StatusLine::Kind;
    // The weight comes last here so that it can default to false, while StatusText itself takes it
    // before the tone.
    auto text = [](const char *value, int size, BatchTone tone, bool medium = false) {
        return StatusText{QString::fromUtf8(value), size, medium, tone};
    };
    const struct
    {
        const char *name;
        // A wire item without a title keeps its empty first block, and the second falls back to
        // "Reuters" although the item names no provider. Dropping the empty block would change the
        // number of texts and fail the row.
        BatchItem item;
        // A creator or a date makes a photo line, a caption alone does not. With only a caption
        // the item moves on to the video title if it has one ("Cats"), or else to the plain status
        // text "ready".
        Kind kind;
        // The main block comes first and a smaller one may follow. For stock the second block is
        // the fetched title, or the asset id behind "#" if there is no title: the item with
        // "Harbour" and "12" shows no "#12". For a photo with a creator, the caption fills the
        // second block and the date is left out; the date shows only when it stands alone.
        QList<StatusText> texts;
    } cases[] = {
        {"adopted, even when logged",
         itemWith(Status::Adopted, [](BatchItem &i) { i.alreadyLogged = true; }), Kind::Adopted,
         {text("adopted", 10, BatchTone::Blue, true)}},
        {"logged, whatever else was found",
         itemWith(Status::Identified, [](BatchItem &i) { i.alreadyLogged = true; i.stockProvider = QStringLiteral("Getty"); }),
         Kind::AlreadyLogged, {text("already in Corvantis", 10, BatchTone::Secondary)}},
        {"audio without tags", itemWith(Status::NeedsURL, [](BatchItem &i) { i.isAudioFile = true; }), Kind::Audio,
         {text("audio file", 10, BatchTone::Secondary)}},
        {"audio with only an artist",
         itemWith(Status::NeedsURL, [](BatchItem &i) { i.isAudioFile = true; i.audioArtist = QStringLiteral("Ann"); }), Kind::Audio,
         {text("Ann", 9, BatchTone::Secondary)}},
        {"audio with title and artist",
         itemWith(Status::NeedsURL, [](BatchItem &i) { i.isAudioFile = true; i.audioArtist = QStringLiteral("Ann"); i.audioTitle = QStringLiteral("Song"); }),
         Kind::Audio, {text("Song", 10, BatchTone::Primary70, true), text("Ann", 9, BatchTone::Secondary)}},
        {"screen recording", itemWith(Status::NeedsURL, [](BatchItem &i) { i.isScreenRecording = true; }),
         Kind::ScreenRecording, {text("screen recording", 10, BatchTone::Secondary)}},
        {"needs URL otherwise", itemWith(Status::NeedsURL, [](BatchItem &i) { i.isImage = true; }), Kind::ClickToIdentify,
         {text("click to identify", 10, BatchTone::Orange, true)}},
        {"wire with an empty title", itemWith(Status::Identified, [](BatchItem &i) { i.isWire = true; }), Kind::Wire,
         {text("", 10, BatchTone::Primary70, true), text("Reuters", 9, BatchTone::Secondary)}},
        {"stock with a fetched title",
         itemWith(Status::Identified, [](BatchItem &i) { i.stockProvider = QStringLiteral("Getty"); i.fetchedTitle = QStringLiteral("Harbour"); i.stockAssetId = QStringLiteral("12"); }),
         Kind::Stock, {text("Getty", 10, BatchTone::Primary70, true), text("Harbour", 9, BatchTone::Secondary)}},
        {"stock with an asset id",
         itemWith(Status::Identified, [](BatchItem &i) { i.stockProvider = QStringLiteral("Getty"); i.stockAssetId = QStringLiteral("123456789"); }),
         Kind::Stock, {text("Getty", 10, BatchTone::Primary70, true), text("#123456789", 9, BatchTone::Secondary)}},
        {"stock alone", itemWith(Status::Identified, [](BatchItem &i) { i.stockProvider = QStringLiteral("Getty"); }), Kind::Stock,
         {text("Getty", 10, BatchTone::Primary70, true)}},
        {"photo with creator, caption and date",
         itemWith(Status::Identified, [](BatchItem &i) { i.iptcCreator = QStringLiteral("Ann"); i.iptcCaption = QStringLiteral("Dawn"); i.iptcDate = QStringLiteral("2024"); }),
         Kind::Photo, {text("Ann", 10, BatchTone::Green, true), text("Dawn", 9, BatchTone::Secondary)}},
        {"photo with a date only", itemWith(Status::Identified, [](BatchItem &i) { i.iptcDate = QStringLiteral("2024"); }), Kind::Photo,
         {text("2024", 10, BatchTone::Green)}},
        {"caption only, with a title",
         itemWith(Status::Identified, [](BatchItem &i) { i.iptcCaption = QStringLiteral("Dawn"); i.youtubeTitle = QStringLiteral("Cats"); }),
         Kind::VideoTitle, {text("Cats", 10, BatchTone::Secondary), text("click to verify", 9, BatchTone::Tertiary)}},
        {"caption only, no title", itemWith(Status::Identified, [](BatchItem &i) { i.iptcCaption = QStringLiteral("Dawn"); }),
         Kind::Status, {text("ready", 10, BatchTone::Green)}},
        {"checking", itemWith(Status::Checking), Kind::Status, {text("checking...", 10, BatchTone::Secondary)}},
        {"failed", itemWith(Status::Failed), Kind::Status, {text("failed", 10, BatchTone::SystemRed)}},
        {"skipped", itemWith(Status::Skipped), Kind::Status, {text("skipped", 10, BatchTone::Secondary)}},
    };
    for (const auto &c : cases) {
        // The second argument is the phase of the scanning dots. No row here is pending, so 0 will
        // do; the phases have their own test below.
        const StatusLine line = statusLine(c.item, 0);
        EXPECT_EQ(line.kind, c.kind) << c.name;
        // Compares the whole list, so the number and order of the blocks count as well as their
        // size, weight and tone.
        EXPECT_EQ(line.texts, c.texts) << c.name;
    }
}

// The number of dots is the phase modulo three, plus one: phase 2 gives three dots and phase 3
// starts again with one.
TEST(BatchStatusLine, PendingRowsCountTheirDots)
{
    const BatchItem pending = itemWith(Status::Pending);
    const char *expected[] = {"scanning.", "scanning..", "scanning...", "scanning."};
    for (int phase = 0; phase < 4; ++phase) {
        const StatusLine line = statusLine(pending, phase);
        EXPECT_EQ(line.kind, StatusLine::Kind::Scanning);
        // Must stop the test on failure, because first() needs a list with at least one element.
        ASSERT_EQ(line.texts.size(), 1);
        EXPECT_EQ(line.texts.first().text, QString::fromUtf8(expected[phase]));
        EXPECT_EQ(line.texts.first().tone, BatchTone::Secondary);
    }
}

// Being logged turns an identified row from green to secondary, but leaves an adopted row blue.
TEST(BatchStatusLine, StatusColorsAndWhichRowsTakeClicks)
{
    const struct
    {
        BatchItem item;
        BatchTone colour;
        // Pending and checking rows take no clicks, and neither does an adopted one unless it was
        // also logged. Skipped and failed rows stay clickable.
        bool clickable;
    } cases[] = {
        {itemWith(Status::Pending), BatchTone::Secondary, false},
        {itemWith(Status::Checking), BatchTone::Secondary, false},
        {itemWith(Status::Skipped), BatchTone::Secondary, true},
        {itemWith(Status::Identified), BatchTone::Green, true},
        {itemWith(Status::Identified, [](BatchItem &i) { i.alreadyLogged = true; }), BatchTone::Secondary, true},
        {itemWith(Status::NeedsURL), BatchTone::Orange, true},
        {itemWith(Status::Adopted), BatchTone::Blue, false},
        {itemWith(Status::Adopted, [](BatchItem &i) { i.alreadyLogged = true; }), BatchTone::Blue, true},
        {itemWith(Status::Failed), BatchTone::SystemRed, true},
    };
    for (const auto &c : cases) {
        // qPrintable gives a pointer into a temporary that lives until the end of the statement,
        // which is long enough for the message.
        EXPECT_EQ(statusColor(c.item), c.colour) << qPrintable(toString(c.item.status));
        EXPECT_EQ(acceptsRowClick(c.item), c.clickable) << qPrintable(toString(c.item.status));
    }
}

// The detail in parentheses comes from the analysis itself, so an id or search text has to survive
// unchanged from the factory call to the summary. Garbage and a default analysis carry no detail
// and get fixed texts.
TEST(BatchEvidence, SummariesOfTheAnalysisAndTheLogMatch)
{
    EXPECT_EQ(analysisSummary(kIdInName), QStringLiteral("youtube-style id in filename (dQw4w9WgXcQ)"));
    EXPECT_EQ(analysisSummary(Analysis::searchable(QStringLiteral("harbour at dawn"))), QStringLiteral("searchable tokens (harbour at dawn)"));
    EXPECT_EQ(analysisSummary(Analysis::garbage()), QStringLiteral("no reliable tokens"));
    EXPECT_EQ(analysisSummary(Analysis()), QStringLiteral("unknown"));

    BatchItem item;
    // With no match flag set the summary still gives a word, and the evidence test below relies on
    // it.
    EXPECT_EQ(loggedMatchSummary(item), QStringLiteral("unknown"));
    item.matchedByVideoId = item.matchedByURL = true;
    EXPECT_EQ(loggedMatchSummary(item), QStringLiteral("video id, embedded url"));
    // Starting from a fresh item clears the two flags set above; otherwise their reasons would be
    // listed here as well.
    item = BatchItem();
    item.matchedByFilename = item.matchedBySidecar = true;
    EXPECT_EQ(loggedMatchSummary(item), QStringLiteral("filename, sidecar metadata"));
}

// Two items cover the branches: one logged, with an id from metadata and a source address that
// parses, and one not logged, with an id from its name and an address that does not parse.
TEST(BatchEvidence, LinesFollowWhatTheItemHolds)
{
    using Kind = EvidenceLine::Kind;
    // Reduces the lines to their texts so that content and order can be compared in one step; kind
    // and tip are checked on single lines.
    auto texts = [](const Evidence &shown) {
        QStringList lines;
        for (const EvidenceLine &line : shown.lines)
            lines << line.text;
        return lines;
    };

    BatchItem embedded = itemWith(Status::Identified, [](BatchItem &i) {
        i.filename = QStringLiteral("clip.mp4");
        // The name yields nothing, so the resolved id cannot be credited to it.
        i.analysis = Analysis::garbage();
        i.youtubeId = QStringLiteral("dQw4w9WgXcQ");
        // This flag adds "(from embedded metadata)" to the line with the resolved id. The second
        // item leaves it unset and shows the same id without the addition.
        i.youtubeIdFromMetadata = true;
        i.embeddedSourceURL = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
        // No matchedBy flag is set along with it, so the line has to read "already logged via:
        // unknown".
        i.alreadyLogged = true;
        i.youtubeTitle = QStringLiteral("Cats");
    });
    Evidence shown = evidence(embedded);
    EXPECT_EQ(shown.title, QStringLiteral("why this row"));
    EXPECT_EQ(shown.filename, QStringLiteral("clip.mp4"));
    // The order matters beyond this check, because the lines below pick the embedded source by its
    // position, index 2. The "open source" line is there because the address parsed.
    EXPECT_EQ(texts(shown), QStringList({QStringLiteral("analysis: no reliable tokens"),
                                         QStringLiteral("resolved id: dQw4w9WgXcQ (from embedded metadata)"),
                                         QStringLiteral("embedded source url found"), QStringLiteral("open source"), QStringLiteral("already logged via: unknown"),
                                         QStringLiteral("status: identified")}));
    EXPECT_EQ(shown.lines.at(2).kind, Kind::EmbeddedSource);
    EXPECT_EQ(shown.lines.at(2).tip, embedded.embeddedSourceURL);
    // Has to hold before the address is dereferenced on the next line.
    ASSERT_TRUE(shown.sourceAddress);
    EXPECT_TRUE(opensInBrowser(*shown.sourceAddress));
    EXPECT_EQ(shown.titleLine, QStringLiteral("YouTube title: Cats"));

    // An id from the name; an address that does not parse keeps its line and tip, not the button.
    BatchItem named = itemWith(Status::NeedsURL, [](BatchItem &i) {
        i.analysis = kIdInName;
        i.youtubeId = QStringLiteral("dQw4w9WgXcQ");
        i.embeddedSourceURL = QStringLiteral("seen on tv, 3pm");
    });
    shown = evidence(named);
    // Five lines instead of six, as "open source" drops out. Since the item is not logged, the
    // line about the match turns into the one that says where the search found nothing.
    EXPECT_EQ(texts(shown), QStringList({QStringLiteral("analysis: youtube-style id in filename (dQw4w9WgXcQ)"),
                                         QStringLiteral("resolved id: dQw4w9WgXcQ"), QStringLiteral("embedded source url found"),
                                         QStringLiteral("not found in CSV by filename, id, or embedded url"), QStringLiteral("status: needs URL")}));
    EXPECT_EQ(shown.lines.at(2).tip, QStringLiteral("seen on tv, 3pm"));
    EXPECT_FALSE(shown.sourceAddress);
    // No video title is stored in this item, so the title line stays empty instead of showing a
    // bare prefix.
    EXPECT_TRUE(shown.titleLine.isEmpty());

    // Only web addresses go to the desktop.
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share"})
        EXPECT_FALSE(opensInBrowser(QUrl(QString::fromUtf8(address)))) << address;
    // Plain http is accepted too; the https form was checked with the first item.
    EXPECT_TRUE(opensInBrowser(QUrl(QStringLiteral("http://example.com/a"))));
}
