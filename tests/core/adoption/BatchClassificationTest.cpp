/*
 * Checks how classifyFile() turns a path into a batch item before any look-up or log match. The
 * table test uses names only and shows which clue wins when a name holds several. The image tests
 * write real files, because there the embedded creator, credit and caption matter as well. An item
 * that stays pending is one that its name and metadata could not settle.
 */
#include "core/adoption/BatchClassification.h"

#include "AdoptionTestSupport.h"
#include "TempHome.h"

#include <QLocale>
#include <gtest/gtest.h>

using BatchClassification::classifyFile;
using Status = BatchItem::Status;

namespace {

// The defaults describe a plain video with no clue in its name, so a case lists only what differs
// from that. Designated initialisers must follow the order of these fields.
struct Kind
{
    const char *provider = "";
    const char *assetId = "";
    // Also holds the title of other wires: an AP file gets "Associated Press" here.
    const char *reutersTitle = "";
    bool wire = false;
    bool screenRecording = false;
    const char *handout = "";
    bool image = false;
    bool audio = false;
    const char *library = "";
    Status status = Status::Pending;
    // No case overrides this, so classification is expected to leave each item ticked.
    bool selected = true;
};

} // namespace

// The files do not exist: the name and the extension decide, and an image's metadata is absent.
TEST(BatchClassification, KindsAndTheirPrecedence)
{
    // A Reuters title is built from the words at the end of the name. STORM-HITS-THE-COAST-CLIP2
    // becomes "Storm Hits the Coast (Clip 2)": small words are lowered and the clip number moves
    // into brackets. US-THE-USA-FLOODS becomes "The USA Floods": the leading US is dropped, THE is
    // capitalised as the first word, and USA keeps its capitals.
    const struct
    {
        const char *name;
        // A wire name beats both a screen recording and a pool mark, and a recording beats a pool
        // mark: AP_POOL_feed.mp4 gets no handout type. For audio only a known music library
        // identifies the file, so GettyImages-99.mp3 keeps its provider and number but still needs
        // an address.
        Kind expected;
    } cases[] = {
        {"holiday.mp4", {}},
        {"GettyImages-1234567-612x612.mp4", {.provider = "Getty Images", .assetId = "1234567", .status = Status::Identified}},
        // The wire values replace the agency's.
        {"AP_GettyImages-55.mp4",
         {.provider = "AP", .assetId = "GettyImages", .reutersTitle = "Associated Press", .wire = true,
          .status = Status::Identified}},
        {"2024-03-05T101500Z_1_LWD1234ABCDEF_RTRWNEV_C_1234-STORM-HITS-THE-COAST-CLIP2.MP4",
         {.provider = "Reuters", .assetId = "LWD1234ABCDEF", .reutersTitle = "Storm Hits the Coast (Clip 2)",
          .wire = true, .status = Status::Identified}},
        {"2024-01-02_1_SLUG_rtrwnec_US-THE-USA-FLOODS.mp4",
         {.provider = "Reuters", .assetId = "SLUG", .reutersTitle = "The USA Floods", .wire = true,
          .status = Status::Identified}},
        {"Screen Recording at 10.mov", {.screenRecording = true, .status = Status::NeedsURL}},
        // An image is never a screen recording.
        {"Screen Recording at 10.png", {.image = true}},
        {"AP_Screen Recording.mov",
         {.provider = "AP", .assetId = "Screen Recording", .reutersTitle = "Associated Press", .wire = true,
          .status = Status::Identified}},
        {"AP_POOL_feed.mp4",
         {.provider = "AP", .assetId = "POOL", .reutersTitle = "Associated Press", .wire = true,
          .status = Status::Identified}},
        {"screen_recording_POOL_1.mov", {.screenRecording = true, .status = Status::NeedsURL}},
        {"POOL_photo.jpg", {.handout = "Pool footage", .image = true, .status = Status::Identified}},
        {"press-handout-clip.mov", {.handout = "Press handout", .status = Status::Identified}},
        // The audio step decides the status last.
        {"song.MP3", {.audio = true, .status = Status::NeedsURL}},
        {"GettyImages-99.mp3", {.provider = "Getty Images", .assetId = "99", .audio = true, .status = Status::NeedsURL}},
        {"Artlist_song.wav", {.provider = "Artlist", .audio = true, .library = "Artlist", .status = Status::Identified}},
        {"POOL_song.mp3", {.handout = "Pool footage", .audio = true, .status = Status::NeedsURL}},
    };
    for (const auto &c : cases) {
        const BatchItem item = classifyFile(QStringLiteral("/nowhere/") + QString::fromUtf8(c.name));
        const Kind &e = c.expected;
        EXPECT_EQ(item.filename, QString::fromUtf8(c.name));
        EXPECT_EQ(item.stockProvider, QString::fromUtf8(e.provider)) << c.name;
        EXPECT_EQ(item.stockAssetId, QString::fromUtf8(e.assetId)) << c.name;
        EXPECT_EQ(item.reutersTitle, QString::fromUtf8(e.reutersTitle)) << c.name;
        EXPECT_EQ(item.isWire, e.wire) << c.name;
        EXPECT_EQ(item.isScreenRecording, e.screenRecording) << c.name;
        EXPECT_EQ(item.handoutType, QString::fromUtf8(e.handout)) << c.name;
        EXPECT_EQ(item.isImage, e.image) << c.name;
        EXPECT_EQ(item.isAudioFile, e.audio) << c.name;
        EXPECT_EQ(item.musicLibrary, QString::fromUtf8(e.library)) << c.name;
        EXPECT_EQ(item.status, e.status) << c.name;
        EXPECT_EQ(item.selected, e.selected) << c.name;
    }
}

// Gives the image tests a temporary home to write real files in, and a fixed default locale.
class BatchClassificationImageTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Taken before the default is replaced, so that TearDown() can restore it.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        TempHomeTest::TearDown();
    }

    // An empty string leaves that piece of metadata without a value. The returned path goes
    // straight into classifyFile(), so the file name counts as a clue too.
    QString jpeg(const char *name, const char *creator, const char *credit, const char *caption)
    {
        const QString path = homePath(QString::fromUtf8(name));
        AdoptionFixtures::writeJpeg(path, creator, credit, caption);
        return path;
    }

    QLocale m_locale;
};

TEST_F(BatchClassificationImageTest, WhatAPhotoSaysOfItself)
{
    const BatchItem full = classifyFile(jpeg("credited.jpg", "Ann Lee", "Wire Desk", "Harbour at dawn"));
    EXPECT_EQ(full.iptcCreator, QStringLiteral("Ann Lee"));
    EXPECT_EQ(full.iptcCredit, QStringLiteral("Wire Desk"));
    EXPECT_EQ(full.iptcCaption, QStringLiteral("Harbour at dawn"));
    EXPECT_EQ(full.status, Status::Identified);

    // Without a creator the credit line takes its place, and that is enough to identify the photo.
    // In the case above, where both exist, the creator is kept.
    const BatchItem creditOnly = classifyFile(jpeg("credit.jpg", "", "Wire Desk", ""));
    EXPECT_EQ(creditOnly.iptcCreator, QStringLiteral("Wire Desk"));
    EXPECT_EQ(creditOnly.status, Status::Identified);

    // A caption alone does not tell where a photo came from.
    const BatchItem captionOnly = classifyFile(jpeg("caption.jpg", "", "", "Harbour at dawn"));
    EXPECT_EQ(captionOnly.iptcCaption, QStringLiteral("Harbour at dawn"));
    EXPECT_TRUE(captionOnly.iptcCreator.isEmpty());
    EXPECT_EQ(captionOnly.status, Status::Pending);

    // The agency is found before the metadata is read; both are kept.
    const BatchItem stock = classifyFile(jpeg("GettyImages-42.jpg", "Ann Lee", "", ""));
    EXPECT_EQ(stock.stockProvider, QStringLiteral("Getty Images"));
    EXPECT_EQ(stock.iptcCreator, QStringLiteral("Ann Lee"));
    EXPECT_EQ(stock.status, Status::Identified);

    // A file that is no image keeps no image fields.
    const BatchItem unreadable = classifyFile(writeFile(QStringLiteral("broken.jpg"), "not an image"));
    EXPECT_TRUE(unreadable.isImage);
    EXPECT_TRUE(unreadable.iptcCaption.isEmpty());
    EXPECT_EQ(unreadable.status, Status::Pending);
}
