/*
 * Runs the reconcile model's repairs against files and a CSV log in a temporary home: the batch of
 * safe repairs, the search for a missing file and the restore of an orphaned one. A test plants
 * files and log rows, gives the coordinator its issues, calls the model and waits for idle, since
 * the work goes on after the call returns. It then compares the status line, the issues left, the
 * files on disk and the logged names. The rig's `candidates` and `answer` must be set before the
 * call that uses them.
 */
#include "core/media/BackupManager.h"
#include "core/media/MetadataTagger.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"

#include "ReconcileModelRig.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Column = CSVLogger::Column;

class ReconcileResultsPresenterTest : public ReconcileRigTest<ReconcileModelRig>
{
protected:
    // Makes the parent folders first, because opening a QFile for writing does not create them. An
    // existing file is overwritten, and the path comes back so that a test can create and name a
    // file in one line.
    QString put(const QString &path, const QByteArray &bytes = "media") const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // An image carries its provenance tag without a media processor.
    QString taggedImage(const QString &path, const QString &url) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path, "JPG"));
        EXPECT_TRUE(MetadataTagger::tagFile(path, url).result());
        return path;
    }

    static ReconcileIssue issue(const QString &category, const QString &filename, bool safe = false,
                                const QString &url = {}, const QString &videoId = {})
    {
        return ReconcileLibrary::issue(category, filename, safe, url, videoId);
    }
};

} // namespace

// Three issues go in: one safe with its file present, one safe without a file, one not safe. Only
// the first can be repaired, so 3 - 1 = 2 stay, in their old order.
TEST_F(ReconcileResultsPresenterTest, SafeRepairsBackUpFirstAndRemoveOnlyWhatWasRepaired)
{
    m_rig->library.log().log(
        {.handle = QStringLiteral("a"),
         .displayName = QStringLiteral("a"),
         .title = QStringLiteral("t"),
         .url = QStringLiteral("u"),
         .videoId = QStringLiteral("Id0000001"),
         .filename = QStringLiteral("logged.mp4")});
    put(m_rig->inLibrary(QStringLiteral("here.mp4")));
    const ReconcileIssue here = issue(QStringLiteral("csv missing"), QStringLiteral("here.mp4"), true);
    const ReconcileIssue gone = issue(QStringLiteral("csv missing"), QStringLiteral("gone.mp4"), true);
    const ReconcileIssue other = issue(QStringLiteral("duplicate"), QStringLiteral("dup.mp4"));
    m_rig->coordinator.setIssues({here, gone, other});

    m_rig->model.repairSafeIssues();
    EXPECT_TRUE(m_rig->model.isRepairing());
    // A second request for the same issue must not repair it twice: the result still counts 1, and
    // the log ends with a single here.mp4 row.
    m_rig->model.repairRow(here); // pressed while the batch runs
    m_rig->waitIdle();
    EXPECT_FALSE(m_rig->model.isRepairing());
    EXPECT_EQ(m_rig->model.repairResult(), QStringLiteral("repaired 1 issue"));
    ASSERT_EQ(m_rig->coordinator.issues().size(), 2);
    EXPECT_EQ(m_rig->coordinator.issues().at(0).id, gone.id);
    EXPECT_EQ(m_rig->coordinator.issues().at(1).id, other.id);
    EXPECT_FALSE(BackupManager::availableBackups().isEmpty());

    // Only the missing file is left as safe: nothing repaired, and no second row for here.mp4.
    m_rig->model.repairSafeIssues();
    m_rig->waitIdle();
    EXPECT_EQ(m_rig->model.repairResult(), QStringLiteral("no safe repairs were applied"));
    EXPECT_EQ(m_rig->coordinator.issues().size(), 2);
    EXPECT_EQ(m_rig->logged(Column::Filename).count(QStringLiteral("here.mp4")), 1);
}

// The file's name differs from the logged one, so the url in its tag is what ties it to the issue.
// With one such candidate no panel opens: the file moves in under its own name and the row changes
// from old.jpg to new.jpg.
TEST_F(ReconcileResultsPresenterTest, ALoneTaggedCandidateOutsideIsMovedInAndItsRowRenamed)
{
    const QString url = QStringLiteral("https://example.com/p/1");
    QDir().mkpath(QFileInfo(CSVLogger::masterLogPath()).absolutePath());
    m_rig->library.log().log(
        {.handle = QStringLiteral("a"),
         .displayName = QStringLiteral("a"),
         .title = QStringLiteral("t"),
         .url = url,
         .videoId = QStringLiteral("Id0000001"),
         .filename = QStringLiteral("old.jpg")});
    const QString outside = taggedImage(homePath(QStringLiteral("Elsewhere/new.jpg")), url);
    m_rig->candidates = {outside};
    const ReconcileIssue missing = issue(QStringLiteral("missing file"), QStringLiteral("old.jpg"), false, url,
                                         QStringLiteral("Id0000001"));
    m_rig->coordinator.setIssues({missing});

    m_rig->model.locateMissingFile(missing);
    EXPECT_EQ(m_rig->model.repairResult(), ReconcileResultsPresenter::searchingText());
    m_rig->waitIdle();
    EXPECT_TRUE(m_rig->panels.isEmpty());
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(m_rig->inLibrary(QStringLiteral("new.jpg"))));
    EXPECT_EQ(m_rig->logged(Column::Filename), QStringList{QStringLiteral("new.jpg")});
    // The master log is a second file with its own copy of the row, so the new name has to reach
    // it too.
    QFile master(CSVLogger::masterLogPath());
    ASSERT_TRUE(master.open(QIODevice::ReadOnly));
    EXPECT_TRUE(master.readAll().contains("new.jpg"));
    EXPECT_TRUE(m_rig->coordinator.issues().isEmpty());
}

// Each of the three calls ends in a panel: one candidate without a tag, two candidates, and none
// at all. The rig gives no answer, which counts as cancelling, so files and issues must stay as
// they were.
TEST_F(ReconcileResultsPresenterTest, AnUntaggedOrSeveralCandidatesAsk)
{
    const QString one = put(homePath(QStringLiteral("Elsewhere/clip.mp4")));
    const QString two = put(homePath(QStringLiteral("Other/clip.mp4")));
    const ReconcileIssue missing = issue(QStringLiteral("missing file"), QStringLiteral("clip.mp4"), false,
                                         QStringLiteral("https://example.com/x"));
    m_rig->coordinator.setIssues({missing});

    m_rig->candidates = {one};
    m_rig->model.locateMissingFile(missing);
    m_rig->waitIdle();
    m_rig->candidates = {one, two};
    m_rig->model.locateMissingFile(missing);
    m_rig->waitIdle();
    // With no candidates the orphan look-up asks with a plain locate panel that opens at the
    // library folder, whereas the first panel opens at the folder of its candidate.
    m_rig->candidates = {};
    m_rig->model.locateOrphanedFile(missing);
    m_rig->waitIdle();

    ASSERT_EQ(m_rig->panels.size(), 3);
    EXPECT_EQ(m_rig->panels[0].title, QStringLiteral("Multiple copies found"));
    EXPECT_EQ(m_rig->panels[0].message, QStringLiteral("Found 1 files named \"clip.mp4\". Choose the right one."));
    EXPECT_EQ(m_rig->panels[0].directory, QFileInfo(one).absolutePath());
    EXPECT_EQ(m_rig->panels[1].message, QStringLiteral("Found 2 files named \"clip.mp4\". Choose the right one."));
    EXPECT_EQ(m_rig->panels[2].title, QStringLiteral("Locate \"clip.mp4\""));
    EXPECT_EQ(m_rig->panels[2].directory, QDir::cleanPath(m_rig->library.folder()));
    // Cancelled each time: only the status line changed.
    EXPECT_EQ(m_rig->model.repairResult(), ReconcileResultsPresenter::searchingText());
    EXPECT_EQ(m_rig->coordinator.issues().size(), 1);
    EXPECT_TRUE(QFile::exists(one));
    EXPECT_TRUE(QFile::exists(two));
}

// Neither the issue nor the file carries a url here, yet the lone candidate in the library is
// taken. Had the model asked, the unanswered panel would have left the issue in place. The file
// stays put and only its row is renamed.
TEST_F(ReconcileResultsPresenterTest, ACandidateInsideTheLibraryIsRenamedNotMoved)
{
    m_rig->library.log().log(
        {.handle = QStringLiteral("a"),
         .displayName = QStringLiteral("a"),
         .title = QStringLiteral("t"),
         .filename = QStringLiteral("old.mp4")});
    const QString inside = put(m_rig->inLibrary(QStringLiteral("renamed.mp4")));
    m_rig->candidates = {inside};
    const ReconcileIssue missing = issue(QStringLiteral("missing file"), QStringLiteral("old.mp4"));
    m_rig->coordinator.setIssues({missing});
    m_rig->model.locateMissingFile(missing);
    m_rig->waitIdle();
    EXPECT_TRUE(QFile::exists(inside));
    EXPECT_EQ(m_rig->logged(Column::Filename), QStringList{QStringLiteral("renamed.mp4")});
    EXPECT_TRUE(m_rig->coordinator.issues().isEmpty());
}

TEST_F(ReconcileResultsPresenterTest, ACrossDeviceRestoreCopiesAndRemovesTheSourceLast)
{
    const QString chosen = put(homePath(QStringLiteral("Elsewhere/orphan.mp4")));
    m_rig->answer = chosen;
    // Stands in for a rename between two file systems, which fails with EXDEV. The model then has
    // to copy the file in and delete the original itself.
    m_rig->model.setRename([](const QString &, const QString &) { return EXDEV; });
    const ReconcileIssue orphan = issue(QStringLiteral("orphaned metadata"), QStringLiteral("orphan.mp4"));
    m_rig->coordinator.setIssues({orphan});
    m_rig->model.locateOrphanedFile(orphan);
    m_rig->waitIdle();
    EXPECT_EQ(m_rig->model.repairResult(), QStringLiteral("located file and repaired metadata"));
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_TRUE(QFile::exists(m_rig->inLibrary(QStringLiteral("orphan.mp4"))));
    EXPECT_EQ(m_rig->logged(Column::Filename), QStringList{QStringLiteral("orphan.mp4")});
    EXPECT_TRUE(m_rig->coordinator.issues().isEmpty());
}

// Two failures one after the other, on the same issue: a name already taken in the library, then a
// log that cannot take the row. Both must leave the chosen file where it was and the issue in the
// list.
TEST_F(ReconcileResultsPresenterTest, RestoreNeverReplacesAndAnUnwritableLogPutsTheFileBack)
{
    const QString chosen = put(homePath(QStringLiteral("Elsewhere/orphan.mp4")), "theirs");
    put(m_rig->inLibrary(QStringLiteral("orphan.mp4")), "ours");
    m_rig->answer = chosen;
    const ReconcileIssue orphan = issue(QStringLiteral("orphaned metadata"), QStringLiteral("orphan.mp4"));
    m_rig->coordinator.setIssues({orphan});
    m_rig->model.locateOrphanedFile(orphan);
    m_rig->waitIdle();
    EXPECT_EQ(m_rig->model.repairResult(), QStringLiteral("couldn't restore: orphan.mp4 already exists in library"));
    EXPECT_EQ(readFile(m_rig->inLibrary(QStringLiteral("orphan.mp4"))), QByteArray("ours"));
    EXPECT_TRUE(QFile::exists(chosen));

    // Frees the name, so the second attempt gets past that check and as far as the log.
    QFile::remove(m_rig->inLibrary(QStringLiteral("orphan.mp4")));
    // A folder at the log's own path cannot be opened for writing whatever the user's rights,
    // which a permission change would not ensure for root.
    QDir().mkpath(m_rig->library.logPath()); // the log cannot be written
    m_rig->model.locateOrphanedFile(orphan);
    m_rig->waitIdle();
    EXPECT_EQ(m_rig->model.repairResult(), QStringLiteral("found file, but couldn't create matching CSV row"));
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(m_rig->inLibrary(QStringLiteral("orphan.mp4"))));
    EXPECT_EQ(m_rig->coordinator.issues().size(), 1);
}

TEST_F(ReconcileResultsPresenterTest, AMissingFileWhoseRowCannotBeChangedStaysWhereItWas)
{
    const QString url = QStringLiteral("https://example.com/p/2");
    const QString outside = taggedImage(homePath(QStringLiteral("Elsewhere/moved.jpg")), url);
    m_rig->candidates = {outside};
    QDir().mkpath(m_rig->library.logPath()); // the log cannot be written
    const ReconcileIssue missing = issue(QStringLiteral("missing file"), QStringLiteral("old.jpg"), false, url,
                                         QStringLiteral("Id0000002"));
    m_rig->coordinator.setIssues({missing});
    // The plain rename goes first, since setRename stays in force once called. The second pass can
    // use the same file only because the first one put it back.
    for (const bool crossDevice : {false, true}) {
        SCOPED_TRACE(crossDevice ? "copied" : "renamed");
        if (crossDevice)
            m_rig->model.setRename([](const QString &, const QString &) { return EXDEV; });
        m_rig->model.locateMissingFile(missing);
        m_rig->waitIdle();
        EXPECT_EQ(m_rig->model.repairResult(), QStringLiteral("found file, but couldn't update its CSV row"));
        EXPECT_TRUE(QFile::exists(outside));
        // QDir::Files leaves out the folder planted as the log, and QDir::Hidden adds dot files,
        // so a partial or temporary copy left behind would show up here.
        EXPECT_EQ(QDir(m_rig->library.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_EQ(m_rig->coordinator.issues().size(), 1);
    }
}
