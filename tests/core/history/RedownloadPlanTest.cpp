/*
 * Checks what happens when ticked history rows are downloaded again: which rows are posted, which
 * are skipped and what the user is asked first. prepare() sorts the rows into a plan by address
 * and by whether their file is present. next() then says whether to post at once, ask or do
 * nothing, and batch() turns the plan and the user's answer into the list to post. The presence
 * test is passed in as a function, so no files are needed.
 */
#include "core/history/RedownloadPlan.h"

#include <gtest/gtest.h>

using namespace RedownloadPlan;

namespace {

// The file name carries the answer that present() reads back, so a row can claim to have a file
// without one on the disk.
HistoryEntry entry(const QString &url, bool hasFile, const QString &tag = QString())
{
    HistoryEntry e;
    e.url = url;
    e.projectTag = tag;
    e.filename = hasFile ? QStringLiteral("present") : QStringLiteral("absent");
    return e;
}

bool present(const HistoryEntry &e)
{
    return e.filename == QLatin1String("present");
}

} // namespace

// Blanks around the address are cut off before it is judged and posted. With no file present and
// no row skipped there is nothing to ask, so the plan goes straight to FireAll.
TEST(RedownloadPlanTest, AllNewWithAddressesIsPostedWithoutAsking)
{
    const Plan plan = prepare({entry(QStringLiteral(" https://a \n"), false, QStringLiteral("x")),
                               entry(QStringLiteral("https://b"), false)},
                              present);
    EXPECT_EQ(next(plan), Next::FireAll);
    const auto info = batch(plan, true);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->items.size(), 2);
    EXPECT_EQ(info->items.at(0).url, QStringLiteral("https://a"));
    EXPECT_EQ(info->items.at(0).tag, QStringLiteral("x"));
    EXPECT_EQ(info->skippedCount, 0);
}

TEST(RedownloadPlanTest, DialogTextsOfTheThreeCases)
{
    struct Case
    {
        QList<HistoryEntry> checked;
        QString title;
        QString message;
        QStringList buttons;
    };
    // An existing file decides the title and offers the choice between skipping and replacing.
    // Without one, the dialog merely confirms the new items. The ftp row counts as one without an
    // address, which is why the first case reports 0 new files and 1 item skipped.
    const QList<Case> cases = {
        // two files present, one without an address
        {{entry(QStringLiteral("https://a"), true), entry(QStringLiteral("https://b"), true),
          entry(QStringLiteral("ftp://c"), false)},
         QStringLiteral("2 files already exist"),
         QStringLiteral("0 new files will also be downloaded. 1 item without URLs will also be skipped."),
         {QStringLiteral("skip existing (2)"), QStringLiteral("replace all"), QStringLiteral("cancel")}},
        // one new item and one skipped
        {{entry(QStringLiteral("https://a"), false), entry(QString(), false)},
         QStringLiteral("re-download 1 item?"),
         QStringLiteral("1 item without URLs will also be skipped."),
         {QStringLiteral("re-download"), QStringLiteral("cancel")}},
        // one existing, two new, nothing skipped
        {{entry(QStringLiteral("https://a"), true), entry(QStringLiteral("http://b"), false),
          entry(QStringLiteral("http://c"), false)},
         QStringLiteral("1 file already exist"),
         QStringLiteral("2 new files will also be downloaded."),
         {QStringLiteral("skip existing (1)"), QStringLiteral("replace all"), QStringLiteral("cancel")}},
    };
    for (const Case &c : cases) {
        const Plan plan = prepare(c.checked, present);
        // Either an existing file or a skipped row is enough to ask; the second case has no
        // existing file.
        EXPECT_EQ(next(plan), Next::Confirm) << c.title.toStdString();
        EXPECT_EQ(dialogTitle(plan), c.title);
        EXPECT_EQ(dialogMessage(plan), c.message);
        EXPECT_EQ(dialogButtons(plan), c.buttons);
    }
}

// The second argument of batch() is true for "replace all" and false for "skip existing". When the
// answer leaves nothing to post, there is no batch at all, not an empty one.
TEST(RedownloadPlanTest, SkipExistingWithNoNewItemsPostsNothing)
{
    const Plan plan = prepare({entry(QStringLiteral("https://a"), true)}, present);
    EXPECT_FALSE(batch(plan, false));
    ASSERT_TRUE(batch(plan, true));
    EXPECT_EQ(batch(plan, true)->items.size(), 1);
    EXPECT_EQ(next(prepare({entry(QString(), false)}, present)), Next::Nothing);
}

TEST(RedownloadPlanTest, WhatIsPostedForEachMixOfTickedRows)
{
    struct Case
    {
        const char *name;
        QList<HistoryEntry> checked;
        Next next;
        QStringList replaceAll;    // urls posted by "replace all" (or at once)
        QStringList skipExisting;  // urls posted by "skip existing"
        int skipped;
    };
    const QList<Case> cases = {
        {"all files missing", {entry(QStringLiteral("https://a"), false), entry(QStringLiteral("http://b"), false)},
         Next::FireAll, {QStringLiteral("https://a"), QStringLiteral("http://b")},
         {QStringLiteral("https://a"), QStringLiteral("http://b")}, 0},
        {"one existing, one without address", {entry(QStringLiteral("https://a"), true), entry(QString(), false)},
         Next::Confirm, {QStringLiteral("https://a")}, {}, 1},
        {"scheme in capitals", {entry(QStringLiteral("HTTP://A"), false), entry(QStringLiteral("https://b"), false)},
         Next::Confirm, {QStringLiteral("https://b")}, {QStringLiteral("https://b")}, 1},
        {"leading blanks and a line break", {entry(QStringLiteral(" \n\thttps://a\n"), false)}, Next::FireAll,
         {QStringLiteral("https://a")}, {QStringLiteral("https://a")}, 0},
        {"none has an address", {entry(QString(), false), entry(QStringLiteral("  "), true), entry(QStringLiteral("ftp://x"), false)},
         Next::Nothing, {}, {}, 3},
    };
    // Turns a missing batch into an empty list, so that the tables can write both as {}.
    const auto urls = [](const std::optional<RedownloadBatchInfo> &info) {
        QStringList out;
        if (info) {
            for (const RedownloadBatchInfo::Item &item : info->items)
                out.append(item.url);
        }
        return out;
    };
    for (const Case &c : cases) {
        const Plan plan = prepare(c.checked, present);
        EXPECT_EQ(next(plan), c.next) << c.name;
        EXPECT_EQ(urls(batch(plan, true)), c.replaceAll) << c.name;
        EXPECT_EQ(urls(batch(plan, false)), c.skipExisting) << c.name;
        EXPECT_EQ(plan.skipCount, c.skipped) << c.name;
        // The last case has no batch to look into, so there the count is checked on the plan
        // alone.
        if (const auto posted = batch(plan, true)) {
            EXPECT_EQ(posted->skippedCount, c.skipped) << c.name;
        }
    }
    // The label goes with the item exactly as stored.
    const Plan tagged = prepare({entry(QStringLiteral("https://a"), false, QStringLiteral(" My Tag "))}, present);
    // Unlike the address, the label keeps its outer blanks.
    EXPECT_EQ(tagged.newItems.first().tag, QStringLiteral(" My Tag "));
}
