/*
 * Fixes the rules a batch item applies to itself: the line it shows for its state, whether the
 * batch may adopt it, and the exact text of each status. The items are built with itemWith(), so
 * the cases need neither files nor a scan, and a flag combination can be tested even if no scan
 * would produce it.
 */
#include "core/adoption/BatchItem.h"

#include "BatchItemBuilder.h"

#include <gtest/gtest.h>

#include <functional>

using Status = BatchItem::Status;

TEST(BatchItem, StatusLines)
{
    // Several clues can be set at once, and the order decides. For an identified item the creator
    // comes before the video title, and the wire title and the handout type each come before the
    // stock provider; with none of them the line is "ready". For an item that needs an address, a
    // recording comes before an image, and a music library before the plain "audio file".
    const struct
    {
        BatchItem item;
        const char *expected;
    } cases[] = {
        {itemWith(Status::Pending), "scanning"},
        {itemWith(Status::Checking), "checking..."},
        {itemWith(Status::Identified), "ready"},
        {itemWith(Status::Identified, [](BatchItem &i) { i.youtubeTitle = QStringLiteral("Cats"); i.iptcCreator = QStringLiteral("Ann"); }), "Ann"},
        {itemWith(Status::Identified, [](BatchItem &i) { i.stockProvider = QStringLiteral("AP"); i.reutersTitle = QStringLiteral("Associated Press"); }),
         "Associated Press"},
        {itemWith(Status::Identified, [](BatchItem &i) { i.handoutType = QStringLiteral("EPK"); i.stockProvider = QStringLiteral("x"); }), "EPK"},
        {itemWith(Status::Identified, [](BatchItem &i) { i.youtubeTitle = QStringLiteral("Cats"); }), "Cats"},
        {itemWith(Status::NeedsURL, [](BatchItem &i) { i.isScreenRecording = true; i.isImage = true; }), "screen recording"},
        {itemWith(Status::NeedsURL, [](BatchItem &i) { i.isImage = true; }), "no metadata"},
        {itemWith(Status::NeedsURL), "no match"},
        {itemWith(Status::NeedsURL, [](BatchItem &i) { i.isAudioFile = true; i.musicLibrary = QStringLiteral("Artlist"); }), "Artlist"},
        {itemWith(Status::NeedsURL, [](BatchItem &i) { i.isAudioFile = true; }), "audio file"},
        {itemWith(Status::Adopted), "adopted"},
        {itemWith(Status::Skipped), "skipped"},
        {itemWith(Status::Failed), "failed"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.item.displayStatus(), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(BatchItem, WhatTheBatchMayAdopt)
{
    // Used with four statuses to show that being an image helps only while the item needs an
    // address; pending, adopted and failed images stay barred.
    const auto image = [](BatchItem &i) { i.isImage = true; };
    // An identified item may be adopted. One that needs an address may be adopted only as an
    // image, a recording, audio or a handout, so a plain video may not. A log match overrules
    // both.
    const struct
    {
        const char *what;
        BatchItem item;
        bool expected;
    } cases[] = {
        {"identified", itemWith(Status::Identified), true},
        {"identified, logged", itemWith(Status::Identified, [](BatchItem &i) { i.alreadyLogged = true; }), false},
        {"needs URL image", itemWith(Status::NeedsURL, image), true},
        {"needs URL image, logged",
         itemWith(Status::NeedsURL, [](BatchItem &i) { i.isImage = true; i.alreadyLogged = true; }), false},
        {"needs URL recording", itemWith(Status::NeedsURL, [](BatchItem &i) { i.isScreenRecording = true; }), true},
        {"needs URL audio", itemWith(Status::NeedsURL, [](BatchItem &i) { i.isAudioFile = true; }), true},
        {"needs URL handout", itemWith(Status::NeedsURL, [](BatchItem &i) { i.handoutType = QStringLiteral("EPK"); }), true},
        {"needs URL video", itemWith(Status::NeedsURL), false},
        {"pending image", itemWith(Status::Pending, image), false},
        {"checking", itemWith(Status::Checking), false},
        {"adopted image", itemWith(Status::Adopted, image), false},
        {"skipped", itemWith(Status::Skipped), false},
        {"failed image", itemWith(Status::Failed, image), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.item.canAdopt(), c.expected) << c.what;
}

TEST(BatchItem, StatusTextsAreExact)
{
    // These are not the lines displayStatus() shows: a pending item reads "pending" here but
    // "scanning" there. Both directions are checked, so a text written out leads back to the same
    // status.
    const std::pair<Status, const char *> texts[] = {
        {Status::Pending, "pending"},   {Status::Checking, "checking"}, {Status::Identified, "identified"},
        {Status::NeedsURL, "needs URL"}, {Status::Adopted, "adopted"},  {Status::Skipped, "skipped"},
        {Status::Failed, "failed"},
    };
    for (const auto &[status, text] : texts) {
        EXPECT_EQ(toString(status), QString::fromUtf8(text));
        EXPECT_EQ(fromString<Status>(QString::fromUtf8(text)), status) << text;
    }
    // Parsing forgives nothing: another case, a missing or trailing space and an empty text all
    // give no status instead of a default.
    for (const char *near : {"needs url", "needsURL", "Needs URL", "needs URL ", "Pending", ""})
        EXPECT_EQ(fromString<Status>(QString::fromUtf8(near)), std::nullopt) << near;
}

TEST(BatchItem, NewItemIsPendingAndTicked)
{
    const BatchItem a;
    const BatchItem b;
    EXPECT_EQ(a.status, Status::Pending);
    EXPECT_TRUE(a.selected);
    // Even items built by default get different ids, so two untouched items can be told apart.
    EXPECT_NE(a.id, b.id);
}
