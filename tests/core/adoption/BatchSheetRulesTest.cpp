/*
 * Checks the summary texts of a batch: the header, the strip of counts and the footer. counts
 * turns the items into numbers, and stripTexts and footer work from those. The footer also needs
 * the number of items and the state of a run, because progress replaces its other parts while
 * files are being adopted.
 */
#include "core/adoption/BatchSheetSummary.h"

#include "BatchItemBuilder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace BatchSheetRules;
using Status = BatchItem::Status;
using Hint = Footer::Hint;

namespace {

QStringList textsOf(const QList<StripText> &strip)
{
    QStringList texts;
    for (const StripText &text : strip)
        texts << text.text;
    return texts;
}

} // namespace

TEST(BatchSheetRules, HeaderCountsTheFilesGiven)
{
    EXPECT_EQ(headerText(1), QStringLiteral("1 media file found"));
    EXPECT_EQ(headerText(12), QStringLiteral("12 media files found"));
    EXPECT_EQ(headerText(0), QStringLiteral("0 media files found"));
}

TEST(BatchSheetRules, StripAndFooterOfEachState)
{
    const BatchItem neededVideo = itemWith(Status::NeedsURL);
    // Unlike a video in the same status, a photo can be adopted without a URL, and it adds nothing
    // to the "unidentified" count.
    const BatchItem plainPhoto = itemWith(Status::NeedsURL, [](BatchItem &i) { i.isImage = true; });
    const BatchItem logged = itemWith(Status::Identified, [](BatchItem &i) { i.alreadyLogged = true; });
    const BatchItem ready = itemWith(Status::Identified);
    const BatchItem adopted = itemWith(Status::Adopted, [](BatchItem &i) { i.selected = false; });
    const struct
    {
        const char *name;
        QList<BatchItem> items;
        QStringList strip;
        // The values are progress, renamePreview, hint and adoptLabel. In the mixed case two ready
        // items and the photo make "adopt 3 files".
        Footer footer;
    } cases[] = {
        {"before the scan publishes", {}, {}, {{}, false, Hint::None, {}}},
        {"all pending", {itemWith(Status::Pending), itemWith(Status::Pending)}, {}, {{}, true, Hint::None, {}}},
        {"a needs-URL video unticked", {itemWith(Status::NeedsURL, [](BatchItem &i) { i.selected = false; })},
         {QStringLiteral("1 unidentified")}, {{}, true, Hint::Unidentified, {}}},
        {"a needs-URL video is not adoptable", {neededVideo}, {QStringLiteral("1 unidentified")}, {{}, true, Hint::Unidentified, {}}},
        {"one plain photo", {plainPhoto}, {}, {{}, true, Hint::BesideAdopt, QStringLiteral("adopt 1 file")}},
        {"every item logged", {logged, logged}, {QStringLiteral("2 already logged")}, {{}, true, Hint::None, {}}},
        {"mixed", {ready, ready, logged, neededVideo, adopted, plainPhoto},
         {QStringLiteral("2 ready to adopt"), QStringLiteral("1 already logged"), QStringLiteral("1 unidentified"), QStringLiteral("1 adopted")},
         {{}, true, Hint::BesideAdopt, QStringLiteral("adopt 3 files")}},
    };
    for (const auto &c : cases) {
        const Counts counted = counts(c.items);
        EXPECT_EQ(textsOf(stripTexts(counted)), c.strip) << c.name;
        // The false and the two zeros mean that no run is under way.
        EXPECT_EQ(footer(counted, c.items.size(), false, 0, 0), c.footer) << c.name;
    }
}

TEST(BatchSheetRules, StripColoursAndWeights)
{
    // The fifth number gets no text of its own, so four texts are expected.
    const Counts all{1, 1, 1, 1, 0};
    const QList<StripText> strip = stripTexts(all);
    ASSERT_EQ(strip.size(), 4);
    // The outer parentheses keep the preprocessor from splitting the braced values into separate
    // macro arguments.
    EXPECT_EQ(strip.at(0), (StripText{QStringLiteral("1 ready to adopt"), BatchTone::SystemGreen, true}));
    EXPECT_EQ(strip.at(1), (StripText{QStringLiteral("1 already logged"), BatchTone::Secondary, false}));
    EXPECT_EQ(strip.at(2), (StripText{QStringLiteral("1 unidentified"), BatchTone::Orange, false}));
    EXPECT_EQ(strip.at(3), (StripText{QStringLiteral("1 adopted"), BatchTone::Blue, true}));
}

TEST(BatchSheetRules, ARunShowsOnlyItsProgress)
{
    // Three files to adopt and one unidentified would give a label and a hint when idle, so their
    // absence comes from the running flag.
    const Counts some{3, 0, 1, 0, 3};
    for (int done = 0; done <= 3; ++done) {
        const Footer shown = footer(some, 4, true, done, 3);
        EXPECT_EQ(shown.progress, QStringLiteral("adopting %1/3...").arg(done));
        EXPECT_FALSE(shown.renamePreview);
        EXPECT_EQ(shown.hint, Hint::None);
        EXPECT_TRUE(shown.adoptLabel.isEmpty());
    }
}
