/*
 * Checks how media files in a folder are split into those the log knows and those it does not. A
 * file is tracked if its name is logged, ignoring case, or if the first fitting bracketed id in
 * its name is a logged id, compared exactly. The first tests call the sorting and its id rules
 * directly; the later ones run the whole scan over files written to a temporary home. Entries come
 * from a real CSV text, so the log reader takes part as well.
 */
#include "core/adoption/UntrackedScan.h"
#include "core/records/HistoryEntries.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

// The temporary home from the base class holds both the log and the scanned folders.
class UntrackedScanTest : public TempHomeTest
{
protected:
    // A log of the ten columns holding one row per (video id, file name) pair, read as the
    // library reads it.
    EntryStore loggedEntries(const QList<std::pair<QByteArray, QByteArray>> &rows) const
    {
        // The rows below must fill these columns in this order. Each ends in two commas, which
        // leave project_tag and sha256 empty and make ten cells.
        QByteArray log = "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
        int n = 0;
        for (const auto &[id, filename] : rows) {
            // The remainder keeps the minute at one digit after "10:0", so row 12 gets 10:02,
            // while the address takes the full count and stays unique. File names are quoted but
            // not escaped: they may hold commas, not quotes.
            log += "2024-05-01 10:0" + QByteArray::number(n % 10) + ",@ed,Ed,Title,https://example.com/v/"
                   + QByteArray::number(n) + ",2024-04-30," + id + ",\"" + filename + "\",,\n";
            ++n;
        }
        return HistoryEntries::loadEntriesFrom(writeFile(QStringLiteral("library/_library/log.csv"), log));
    }
};

// For example, "Interview [2024] [Xy7_Qm2-Lp9].mov" is not a logged name, its first fitting group
// is 2024, and 2024 is not a logged id. It is untracked even though the second group is logged,
// since the search stops at the first group that fits.
TEST_F(UntrackedScanTest, SortsEachFileByItsLoggedNameOrItsFirstBracketedId)
{
    // The ids that are too short, too long or UUIDs are logged on purpose. Their files then stay
    // untracked because of the id rule and not because the log lacks the id.
    const EntryStore entries = loggedEntries({
        {"", "clip.mp4"},
        {"Xy7_Qm2-Lp9", "Original download.mp4"},
        {"abc", "short id.mp4"},
        {"abcdefghijklmnopqrstu", "long id.mp4"},
        {"2023", "year logged.mp4"},
        {"", "Logged Interview [2024] [Xy7_Qm2-Lp9].mov"},
        {"", "empty id [ab12].mp4"},
        {"123e4567-e89b-12d3-a456-426614174000", "uuid lower.mp4"},
        {"123E4567-E89B-12D3-A456-426614174000", "uuid upper.mp4"},
    });
    const struct
    {
        const char *name;
        bool tracked;
    } cases[] = {
        {"Clip.MP4", true},                                   // the logged name in another case
        {"My cut [Xy7_Qm2-Lp9].mp4", true},                   // renamed, the logged id kept
        {"My cut [xy7_qm2-lp9].mp4", false},                  // ids compare exactly
        {"three [abc].mp4", false},                           // 3 characters: no id
        {"twentyone [abcdefghijklmnopqrstu].mp4", false},     // 21 characters: no id
        {"dotted [Xy7.Qm2-Lp9].mp4", false},                  // a dot: no id
        {"blank [Xy7 Qm2-Lp9].mp4", false},                   // a blank: no id
        {"Interview [2024] [Xy7_Qm2-Lp9].mov", false},        // the first group, 2024, is the id
        {"Interview [2023] [Xy7_Qm2-Lp9].mov", true},         // ... and when it is logged
        {"logged interview [2024] [xy7_qm2-lp9].MOV", true},  // ... or the name is
        {"short [2o] then [Xy7_Qm2-Lp9].mp4", true},          // a group that does not fit is passed over
        {"other [ab12].mp4", false},                          // an empty logged id matches nothing
        {"other [123e4567-e89b-12d3-a456-426614174000].mp4", false}, // 36 characters, never an id here
        {"stranger.mkv", false},
    };
    // These paths are never created on disk: sortFiles judges them by name alone.
    QStringList files;
    for (const auto &c : cases)
        files.append(homePath(QStringLiteral("scan/%1").arg(QString::fromUtf8(c.name))));

    const UntrackedScanResults results = UntrackedScan::sortFiles(homePath(QStringLiteral("scan")), files, entries);
    // The expected lists are filled in input order, so the comparison also requires that sorting
    // keeps the order of the files it was given.
    QStringList tracked;
    QStringList untracked;
    for (qsizetype i = 0; i < files.size(); ++i)
        (cases[i].tracked ? tracked : untracked).append(files.at(i));
    EXPECT_EQ(results.folder, homePath(QStringLiteral("scan")));
    EXPECT_EQ(results.tracked, tracked);
    EXPECT_EQ(results.untracked, untracked);
}

// An id has 4 to 20 characters, each a letter, a digit, '-' or '_', and needs both brackets. In
// "[[abcd]]" the outer bracket does not fit, so the inner group is taken.
TEST_F(UntrackedScanTest, BracketedIdAndUuidRules)
{
    const struct
    {
        const char *name;
        std::optional<QString> id;
    } ids[] = {
        {"no brackets.mp4", std::nullopt},
        {"a [abcd].mp4", QStringLiteral("abcd")},
        {"a [abcdefghijklmnopqrst].mp4", QStringLiteral("abcdefghijklmnopqrst")},
        {"a [[abcd]].mp4", QStringLiteral("abcd")},
        {"a [abcd.mp4", std::nullopt},
        {"a [ab-_9Z] [other1].mp4", QStringLiteral("ab-_9Z")},
    };
    for (const auto &c : ids)
        EXPECT_EQ(UntrackedScan::bracketedId(QString::fromUtf8(c.name)), c.id) << c.name;

    EXPECT_TRUE(UntrackedScan::isStandardUuid(QStringLiteral("123e4567-e89b-12d3-a456-426614174000")));
    EXPECT_TRUE(UntrackedScan::isStandardUuid(QStringLiteral("123E4567-E89B-12D3-A456-426614174000")));
    EXPECT_FALSE(UntrackedScan::isStandardUuid(QStringLiteral("{123e4567-e89b-12d3-a456-426614174000}")));
    EXPECT_FALSE(UntrackedScan::isStandardUuid(QStringLiteral("123e4567e89b12d3a456426614174000")));
    EXPECT_FALSE(UntrackedScan::isStandardUuid(QStringLiteral("123e4567-e89b-12d3-a456-42661417400g")));
    // Still 36 characters, but the groups are 8-4-4-5-11 instead of 8-4-4-4-12, so the length
    // alone does not decide.
    EXPECT_FALSE(UntrackedScan::isStandardUuid(QStringLiteral("123e4567-e89b-12d3-a4567-26614174000")));
}

TEST_F(UntrackedScanTest, ListsNestedMediaFilesWithoutHiddenOnesInNameOrder)
{
    const EntryStore entries = loggedEntries({{"abc12345", "Kept Name [abc12345].mp4"}});
    // Differs from the logged name only in case, including its extension, so it must be seen as
    // media and matched as well.
    const QString kept = writeFile(QStringLiteral("scan/sub/deeper/kept name [abc12345].MP4"), "x");
    const QString alpha = writeFile(QStringLiteral("scan/zzz/alpha.mov"), "x");
    // The expected order needs a comparison that ignores case: by character code 'B' comes before
    // 'a', which would put Beta ahead of alpha.
    const QString beta = writeFile(QStringLiteral("scan/Beta.mp3"), "x");
    writeFile(QStringLiteral("scan/.hidden.mp4"), "x");
    writeFile(QStringLiteral("scan/.cache/inside.mp4"), "x");
    writeFile(QStringLiteral("scan/notes.txt"), "x");
    // A folder with a media extension, to show that the name alone does not make a result.
    QDir().mkpath(homePath(QStringLiteral("scan/takes.mov")));

    const UntrackedScanResults results = UntrackedScan::run(homePath(QStringLiteral("scan")), entries);
    EXPECT_EQ(results.tracked, QStringList{kept});
    // Name order, not folder order; the folder named like a clip is no file.
    EXPECT_EQ(results.untracked, (QStringList{alpha, beta}));
}

TEST_F(UntrackedScanTest, AFolderWithoutMediaOrWithoutALogGivesWhatItHolds)
{
    writeFile(QStringLiteral("empty/readme.txt"), "x");
    // With no media the result still names the scanned folder, and both lists are empty.
    const UntrackedScanResults none = UntrackedScan::run(homePath(QStringLiteral("empty")), {});
    EXPECT_EQ(none.folder, homePath(QStringLiteral("empty")));
    EXPECT_TRUE(none.tracked.isEmpty());
    EXPECT_TRUE(none.untracked.isEmpty());

    // The name holds a well-formed id, but a missing log gives no entries to match it with, so the
    // clip is reported as untracked.
    const QString clip = writeFile(QStringLiteral("scan/clip [abc12345].mp4"), "x");
    const UntrackedScanResults noLog = UntrackedScan::run(
        homePath(QStringLiteral("scan")), HistoryEntries::loadEntriesFrom(homePath(QStringLiteral("missing.csv"))));
    EXPECT_TRUE(noLog.tracked.isEmpty());
    EXPECT_EQ(noLog.untracked, QStringList{clip});
}

} // namespace
