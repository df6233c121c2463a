/*
 * Runs a scan over a small folder tree with a CSV log and checks which files come back as tracked
 * and which as untracked. The tests plant their own files in the temporary home and compare the
 * results with the paths `writeFile` returned.
 */
#include "settings/UntrackedScan.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

class UntrackedScanTest : public TempHomeTest
{
};

TEST_F(UntrackedScanTest, LoggedNamesAndLoggedIdsAreTrackedTheRestIsNot)
{
    const QString log = writeFile(
        QStringLiteral("library/_library/Corvantis_downloads.csv"),
        "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
        "2024-05-01 10:00,@ed,Ed,Kept,https://example.com/v/1,2024-04-30,abc12345,Kept Name [abc12345].mp4,,\n"
        "2024-05-02 10:00,@ed,Ed,Renamed,https://example.com/v/2,2024-04-30,dQw4w9WgXcQ,Original.mp4,,\n");
    // Equals the logged name only when letter case is ignored, suffix included; the id in its
    // brackets is logged too.
    const QString byName = writeFile(QStringLiteral("scan/kept name [abc12345].MP4"), "x");
    // No logged filename matches this one, so the bracketed id is its one link to the second row.
    // The subfolder requires the scan to descend.
    const QString byId = writeFile(QStringLiteral("scan/sub/my cut [dQw4w9WgXcQ].mov"), "x");
    const QString stranger = writeFile(QStringLiteral("scan/stranger.mkv"), "x");
    // Neither the hidden video nor the text file may turn up in either list.
    writeFile(QStringLiteral("scan/.hidden [zzz99999].mp4"), "x");
    writeFile(QStringLiteral("scan/notes.txt"), "x");

    const UntrackedScanResults results = UntrackedScan::run(homePath(QStringLiteral("scan")), log);
    EXPECT_EQ(results.folder, homePath(QStringLiteral("scan")));
    EXPECT_EQ(results.tracked, (QStringList{byName, byId}));
    EXPECT_EQ(results.untracked, QStringList{stranger});
}

TEST_F(UntrackedScanTest, WithoutALogEveryMediaFileIsUntracked)
{
    const QString clip = writeFile(QStringLiteral("scan/clip [abc12345].mp4"), "x");
    const UntrackedScanResults results =
        UntrackedScan::run(homePath(QStringLiteral("scan")), homePath(QStringLiteral("missing.csv")));
    EXPECT_TRUE(results.tracked.isEmpty());
    EXPECT_EQ(results.untracked, QStringList{clip});
}

} // namespace
