// Reconcile repairs, locate and restore through the results model, against the real media
// processor: clips it generates are repaired, moved in and restored, and their provenance tags
// are read back by ffprobe.
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/OriginalSource.h"
#include "core/records/OriginalSourceStore.h"

#include "../ui/stats/ReconcileModelRig.h"
#include "MediaToolTest.h"

#include <gtest/gtest.h>

namespace {

using Column = CSVLogger::Column;

// Fixture for the end-to-end reconcile tests. Each test makes small real clips, hands the rig's
// coordinator an issue, calls one repair method on the model, waits for the rig to go idle, and
// then checks the disk, the log columns and the tag inside the file.
class ReconcileE2ETest : public MediaToolTest
{
protected:
    void SetUp() override
    {
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // for here, or the rig would be built for a test that will not run.
        MediaToolTest::SetUp();
        if (IsSkipped())
            return;
        QDir().mkpath(QFileInfo(CSVLogger::masterLogPath()).absolutePath());
        m_rig.emplace(settings());
    }

    void TearDown() override
    {
        // The rig goes before the base teardown, so it is destroyed while the fixture it was built
        // from is still set up. After a skipped SetUp the optional is empty and the reset does
        // nothing.
        m_rig.reset();
        TempHomeTest::TearDown();
    }

    // Encodes a one-second test pattern, 25 frames at 160x120. The extra arguments follow the
    // codec options, which is how a test adds a tag of its own; without them the clip gets no
    // source comment.
    QString clip(const QString &path, const QStringList &extra = {})
    {
        return generate(path, lavfi(QStringLiteral("testsrc=size=160x120:rate=25:duration=1"))
                                  + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast")} + extra);
    }

    QString comment(const QString &path) { return formatTags(path).value(QStringLiteral("comment")).toString(); }

    // The third argument passed on is true for "csv missing" alone; the video id stays empty
    // unless a test gives one.
    static ReconcileIssue issue(const QString &category, const QString &filename, const QString &url,
                                const QString &videoId = {})
    {
        return ReconcileLibrary::issue(category, filename, category == QLatin1String("csv missing"), url, videoId);
    }

    // Optional because it needs settings(), which is used only once the base SetUp has run.
    std::optional<ReconcileModelRig> m_rig;
};

} // namespace

TEST_F(ReconcileE2ETest, ARepairedClipCarriesTheChosenAddress)
{
    const QString name = QStringLiteral("Talk - A Title [e2eVid0001] (2024-05-01).mp4");
    const QString address = QStringLiteral("https://example.com/watch?v=e2eVid0001");
    // Generated without a comment tag, so the one read back below must come from the repair.
    clip(m_rig->inLibrary(name));
    // No video id is passed, yet e2eVid0001 is expected in the log; both the file name and the
    // address contain it.
    const ReconcileIssue unlogged = issue(QStringLiteral("csv missing"), name, address);
    m_rig->coordinator.setIssues({unlogged});

    m_rig->model.repairSafeIssues();
    m_rig->waitIdle(120000);
    EXPECT_EQ(m_rig->model.repairResult(), QStringLiteral("repaired 1 issue"));
    EXPECT_EQ(comment(m_rig->inLibrary(name)), QStringLiteral("crvt-src:") + address);
    EXPECT_EQ(m_rig->logged(Column::VideoId), QStringList{QStringLiteral("e2eVid0001")});
    EXPECT_EQ(m_rig->logged(Column::Url), QStringList{address});
    EXPECT_TRUE(m_rig->coordinator.issues().isEmpty());
    // The tag was written through a temporary renamed over: nothing else is left in the folder.
    EXPECT_EQ(QDir(m_rig->library.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

TEST_F(ReconcileE2ETest, ALoneClipTaggedWithTheIssuesAddressIsMovedIn)
{
    const QString address = QStringLiteral("https://example.com/watch?v=e2eVid0002");
    // The log names a file that is never created, which makes the entry's clip missing.
    m_rig->library.log().log(
        {.handle = QStringLiteral("ann"),
         .displayName = QStringLiteral("Ann"),
         .title = QStringLiteral("t"),
         .url = address,
         .videoId = QStringLiteral("e2eVid0002"),
         .filename = QStringLiteral("old [e2eVid0002].mp4")});
    // The name differs from the logged one, while the id in brackets and the address in the tag
    // both match the issue.
    const QString outside = clip(homePath(QStringLiteral("Elsewhere/renamed [e2eVid0002].mp4")),
                                 {QStringLiteral("-metadata"), QStringLiteral("comment=crvt-src:") + address});
    m_rig->candidates = {outside};
    const ReconcileIssue missing = issue(QStringLiteral("missing file"), QStringLiteral("old [e2eVid0002].mp4"),
                                         address, QStringLiteral("e2eVid0002"));
    m_rig->coordinator.setIssues({missing});

    m_rig->model.locateMissingFile(missing);
    m_rig->waitIdle(120000);
    // One tagged candidate is enough: no chooser may open.
    EXPECT_TRUE(m_rig->panels.isEmpty());
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_EQ(comment(m_rig->inLibrary(QStringLiteral("renamed [e2eVid0002].mp4"))), QStringLiteral("crvt-src:") + address);
    // A single value shows that the existing row took the new name and no second row was added.
    EXPECT_EQ(m_rig->logged(Column::Filename), QStringList{QStringLiteral("renamed [e2eVid0002].mp4")});
    EXPECT_TRUE(m_rig->coordinator.issues().isEmpty());

    // The same clip without the tag is not taken unasked: the chooser opens in its folder.
    const QString untagged = clip(homePath(QStringLiteral("Elsewhere/other.mp4")));
    m_rig->candidates = {untagged};
    const ReconcileIssue second = issue(QStringLiteral("missing file"), QStringLiteral("other.mp4"), address);
    m_rig->coordinator.setIssues({second});
    m_rig->model.locateMissingFile(second);
    m_rig->waitIdle(120000);
    // Fatal on failure, because the next lines index the first panel. The list was empty after the
    // first half, so this panel belongs to the second issue.
    ASSERT_EQ(m_rig->panels.size(), 1);
    EXPECT_EQ(m_rig->panels[0].title, QStringLiteral("Multiple copies found"));
    EXPECT_EQ(m_rig->panels[0].directory, QFileInfo(untagged).absolutePath());
    // No answer was set for the chooser, so the clip must stay where it was.
    EXPECT_TRUE(QFile::exists(untagged));
}

TEST_F(ReconcileE2ETest, AnOrphanedEntryIsRestoredAndTaggedWithItsObtainedAddress)
{
    const QString name = QStringLiteral("b-roll harbour.mp4");
    const QString obtained = QStringLiteral("https://stock.example/asset/77");
    OriginalSource record;
    record.title = QStringLiteral("Harbour at dawn");
    record.agency = QStringLiteral("Stock Agency");
    record.obtainedURL = obtained;
    // The key is "filename::" plus the same name the issue carries. The assertion is fatal because
    // the title, agency and address expected below come from this record.
    ASSERT_TRUE(m_rig->library.originalSources().appendEvent(QStringLiteral("filename::") + name, record));
    const QString chosen = clip(homePath(QStringLiteral("Downloads/") + name));
    // This time the file comes from the chooser's answer, and no candidates are set.
    m_rig->answer = chosen;
    // The issue has an empty address, so the tag can only be filled from the record's obtainedURL.
    const ReconcileIssue orphan = issue(QStringLiteral("orphaned metadata"), name, {});
    m_rig->coordinator.setIssues({orphan});

    m_rig->model.locateOrphanedFile(orphan);
    m_rig->waitIdle(120000);
    EXPECT_EQ(m_rig->model.repairResult(), QStringLiteral("located file and repaired metadata"));
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_EQ(comment(m_rig->inLibrary(name)), QStringLiteral("crvt-src:") + obtained);
    EXPECT_EQ(m_rig->logged(Column::Title), QStringList{QStringLiteral("Harbour at dawn")});
    // The record's agency ends up in the username column.
    EXPECT_EQ(m_rig->logged(Column::Username), QStringList{QStringLiteral("Stock Agency")});
    EXPECT_TRUE(m_rig->coordinator.issues().isEmpty());
}
