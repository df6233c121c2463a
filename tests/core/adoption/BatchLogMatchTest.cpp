/*
 * Checks how items are matched against the download log. loggedSetsFromText() reduces the log to
 * sets of names, video ids and addresses, applyMatch() compares one item with them and sets its
 * flags, tick and status, and readLoggedSets() does the reading from a file. Most cases share one
 * small log whose rows each bring a peculiarity, such as a guarded name, stray spaces or missing
 * columns.
 */
#include "WaitFor.h"

#include "core/adoption/BatchLogMatch.h"

#include "TempHome.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace BatchLogMatch;
using Status = BatchItem::Status;

namespace {

// Changing a row shifts the counts checked below. The two SharedAA ids differ only after their
// eighth character, while abcdefgh begins a single id. The empty line must add nothing to the
// sets.
const char *const kLog =
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
    "2024-01-01 10:00,a,\"A\",\"T\",\"https://x.example/watch?v=Logged00001\",2024,Logged00001,\"'=x.mp4\",,ff\n"
    "2024-01-01 10:01,a,\"A\",\"T\",\"https://x.example/Page\",2024,abcdefghXY1,\"'abc.mp4\",,ff\r\n"
    "2024-01-01 10:02,a,\"A\",\"T\",\"https://x.example/2\",2024,SharedAA111,\" Trip Recap.MP4 \",,ff\n"
    "2024-01-01 10:03,a,\"A\",\"T\",\"https://x.example/3\",2024,SharedAA222,\"other.mp4\",,ff\n"
    "2024-01-01 10:03,a,\"A\",\"T\",\"https://x.example/4\",2024,Tabbed00001,\"'\tTabbed.mp4\",,ff\n"
    "\n"
    // Cut short: only the columns it has count, here the address.
    "2024-01-01 10:04,a,\"A\",\"T\",\" https://short.example/row \"\n";

// The analysis is filled in from the name because a bracketed id is found through it: the case
// "clip [Logged00001].mp4" sets no youtubeId.
BatchItem fileNamed(const QString &name, Status status = Status::Pending)
{
    BatchItem item;
    item.filename = name;
    item.analysis = ExternalFileAdoption::analyzeFilename(name);
    item.status = status;
    return item;
}

// The three ways of matching are separate flags; each case below expects at most one of them.
struct Outcome
{
    bool byName;
    bool byId;
    bool byAddress;
};

} // namespace

TEST(BatchLogMatch, SetsOfALog)
{
    const LoggedSets sets = loggedSetsFromText(QString::fromUtf8(kLog));
    // Names are trimmed and lowered. The guarding apostrophe goes only before a character such as
    // = or a tab, so 'abc.mp4 keeps its own. The tab behind a guard survives the trimming.
    EXPECT_EQ(sets.names, (QSet<QString>{QStringLiteral("=x.mp4"), QStringLiteral("'abc.mp4"), QStringLiteral("trip recap.mp4"), QStringLiteral("other.mp4"), QStringLiteral("\ttabbed.mp4")}));
    EXPECT_TRUE(sets.addresses.contains(QStringLiteral("https://short.example/row")));
    // Six rows have an address, the short one included; that row ends before the id column, so
    // there are only five ids.
    EXPECT_EQ(sets.addresses.size(), 6);
    EXPECT_EQ(sets.ids.size(), 5);
}

TEST(BatchLogMatch, WhatMatchesAnItem)
{
    const LoggedSets sets = loggedSetsFromText(QString::fromUtf8(kLog));
    // An id cut to eight characters counts only if it is unambiguous: abcdefgh leads to
    // abcdefghXY1 alone, but SharedAA fits two logged ids and matches neither. Names ignore case,
    // addresses do not.
    const struct
    {
        const char *what;
        BatchItem item;
        Outcome expected;
    } cases[] = {
        {"guarded formula name", fileNamed(QStringLiteral("=x.mp4")), {true, false, false}},
        {"guarded name with a leading tab", fileNamed(QStringLiteral("\tTabbed.mp4")), {true, false, false}},
        {"apostrophe before a letter stays", fileNamed(QStringLiteral("abc.mp4")), {false, false, false}},
        {"name in another case", fileNamed(QStringLiteral("TRIP RECAP.mp4")), {true, false, false}},
        {"bracketed id in the name", fileNamed(QStringLiteral("clip [Logged00001].mp4")), {false, true, false}},
        {"8-character id, one logged id begins so", [] { auto i = fileNamed(QStringLiteral("x.mp4")); i.youtubeId = QStringLiteral("abcdefgh"); return i; }(),
         {false, true, false}},
        {"8-character id, two logged ids begin so", [] { auto i = fileNamed(QStringLiteral("x.mp4")); i.youtubeId = QStringLiteral("SharedAA"); return i; }(),
         {false, false, false}},
        {"7-character prefix never counts", [] { auto i = fileNamed(QStringLiteral("x.mp4")); i.youtubeId = QStringLiteral("abcdefg"); return i; }(),
         {false, false, false}},
        {"embedded address exactly", [] { auto i = fileNamed(QStringLiteral("y.mp4")); i.embeddedSourceURL = QStringLiteral("https://x.example/Page"); return i; }(),
         {false, false, true}},
        {"embedded address in another case", [] { auto i = fileNamed(QStringLiteral("y.mp4")); i.embeddedSourceURL = QStringLiteral("https://x.example/page"); return i; }(),
         {false, false, false}},
    };
    for (const auto &c : cases) {
        BatchItem item = c.item;
        // The last argument says whether the source store knows the file; false leaves the log as
        // the only possible match.
        applyMatch(item, sets, false);
        EXPECT_EQ(item.matchedByFilename, c.expected.byName) << c.what;
        EXPECT_EQ(item.matchedByVideoId, c.expected.byId) << c.what;
        EXPECT_EQ(item.matchedByURL, c.expected.byAddress) << c.what;
        // One kind of match is enough to mark the item as logged, untick it and make it
        // identified. Without a match, tick and status stay as they were.
        const bool matched = c.expected.byName || c.expected.byId || c.expected.byAddress;
        EXPECT_EQ(item.alreadyLogged, matched) << c.what;
        EXPECT_EQ(item.selected, !matched) << c.what;
        EXPECT_EQ(item.status, matched ? Status::Identified : Status::Pending) << c.what;
    }
}

TEST(BatchLogMatch, SourceStoreEntryAloneMatchesAgainstAHeaderOnlyLog)
{
    // A log without rows gives empty sets, so a match can come only from the source-store
    // argument.
    const LoggedSets sets = loggedSetsFromText(
        QStringLiteral("download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"));
    BatchItem item = fileNamed(QStringLiteral("photo.jpg"), Status::NeedsURL);
    applyMatch(item, sets, false);
    EXPECT_FALSE(item.alreadyLogged);
    EXPECT_EQ(item.status, Status::NeedsURL);
    applyMatch(item, sets, true);
    EXPECT_TRUE(item.matchedBySidecar);
    EXPECT_TRUE(item.alreadyLogged);
    EXPECT_FALSE(item.selected);
    EXPECT_EQ(item.status, Status::Identified);
}

TEST(BatchLogMatch, AnAdoptedItemStaysAdoptedAndAStaleMatchIsCleared)
{
    const LoggedSets logged = loggedSetsFromText(QString::fromUtf8(kLog));
    // A match normally makes an item identified. Adopted must survive that, or a finished item
    // would look open again, though the tick is still removed.
    BatchItem item = fileNamed(QStringLiteral("other.mp4"), Status::Adopted);
    applyMatch(item, logged, false);
    EXPECT_EQ(item.status, Status::Adopted);
    EXPECT_TRUE(item.alreadyLogged);
    EXPECT_FALSE(item.selected);

    // A row removed from the log meanwhile is no longer a match; status and tick stay.
    applyMatch(item, loggedSetsFromText(QString()), false);
    EXPECT_FALSE(item.matchedByFilename);
    EXPECT_FALSE(item.alreadyLogged);
    EXPECT_EQ(item.status, Status::Adopted);
}

class BatchLogReadTest : public TempHomeTest
{
};

TEST_F(BatchLogReadTest, AnUnreadableLogGivesNothing)
{
    const auto read = [](const QString &path) {
        auto future = readLoggedSets(path);
        // Waits with the event loop running. If the limit passes, the failure is recorded, but
        // result() still blocks until the future has a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, kEventLimitMs));
        return future.result();
    };
    EXPECT_FALSE(read(homePath(QStringLiteral("missing.csv"))));
    // The bytes ff fe are not valid UTF-8. The whole log is refused, not just the broken row, so a
    // damaged log is not mistaken for one with few entries.
    EXPECT_FALSE(read(writeFile(QStringLiteral("bad.csv"), "header\n\xff\xfe,broken\n")));
    const auto sets = read(writeFile(QStringLiteral("log.csv"), kLog));
    ASSERT_TRUE(sets);
    // The same five names as when the text is parsed directly.
    EXPECT_EQ(sets->names.size(), 5);
}
