/*
 * Runs repairs of a reconcile results model on real files and a CSV log in a temporary home. A
 * test plants files, log rows and issues, starts a repair, waits in `waitIdle`, and then checks
 * the outcome in the status text, the coordinator's issue list, the files and the log. The search
 * for files and the file panel are replaced by functions that answer from `m_candidates` and
 * `m_answer`. Library, watcher, coordinator and model are built in that order and released in
 * reverse, since each is built on earlier ones.
 */
#include "media/BackupManager.h"
#include "media/LibraryWatcher.h"
#include "media/MetadataTagger.h"
#include "records/CSVLogger.h"
#include "records/Library.h"
#include "base/Defaults.h"
#include "stats/ReconcileCoordinator.h"
#include "stats/ReconcileResultsModel.h"
#include "tools/BinaryManager.h"

#include "LogRows.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Panel = ReconcileResultsModel::Panel;

class ReconcileResultsModelTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // A static setting that outlasts the fixture, which is why `TearDown` sets it back to
        // empty.
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        m_library = std::make_unique<Library>();
        QDir().mkpath(m_library->folder());
        m_watcher = std::make_unique<LibraryWatcher>(*m_library);
        m_coordinator = std::make_unique<ReconcileCoordinator>(Defaults::shared(), *m_watcher);
        m_model = std::make_unique<ReconcileResultsModel>(*m_coordinator, *m_library, *m_watcher);
        // The member is read at each call, so a test can change the candidates between two
        // repairs.
        m_model->setLocator([this](const QString &, const QString &) { return m_candidates; });
        m_model->setChooser([this](const Panel &panel, std::function<void(const QString &)> onChosen) {
            m_panels.append(panel);
            // With no answer set, `onChosen` is not called, which stands for a cancelled panel.
            // The request is recorded either way.
            if (m_answer)
                onChosen(*m_answer);
        });
    }

    void TearDown() override
    {
        m_model.reset();
        m_coordinator.reset();
        m_watcher.reset();
        m_library.reset();
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    QString inLibrary(const QString &name) const { return QDir(m_library->folder()).filePath(name); }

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
        // `result()` waits for the tagging to end, so the tag is in the file before its path is
        // returned.
        EXPECT_TRUE(MetadataTagger::tagFile(path, url).result());
        return path;
    }

    ReconcileIssue issue(const QString &category, const QString &filename, bool safe = false,
                         const QString &url = {}, const QString &videoId = {}) const
    {
        // The filename doubles as the title. By default an issue is not open to automatic repair
        // and has neither url nor video id.
        ReconcileIssue made;
        made.category = category;
        made.title = filename;
        made.filename = filename;
        made.sourceURL = url;
        made.videoId = videoId;
        made.canAutoRepair = safe;
        return made;
    }

    void waitIdle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_model->isIdle(), 10000);
        // Delivers what is still queued when the model turns idle, before the caller starts
        // checking.
        QCoreApplication::processEvents();
    }

    QList<QStringList> rows() const { return logRowsOnDisk(m_library->logPath()); }

    QStringList loggedNames() const
    {
        QStringList names;
        // The log may hold a name in guarded form; undoing that lets tests compare with plain
        // filenames.
        for (const QStringList &row : rows())
            names.append(CSVLogger::unguardFilename(row.value(CSVLogger::columnIndex(CSVLogger::Column::Filename))));
        return names;
    }

    std::unique_ptr<Library> m_library;
    std::unique_ptr<LibraryWatcher> m_watcher;
    std::unique_ptr<ReconcileCoordinator> m_coordinator;
    std::unique_ptr<ReconcileResultsModel> m_model;
    QStringList m_candidates;
    std::optional<QString> m_answer;
    QList<Panel> m_panels;
};

} // namespace

TEST_F(ReconcileResultsModelTest, SafeRepairsBackUpFirstAndRemoveOnlyWhatWasRepaired)
{
    // An existing row gives the backup a log to copy.
    CSVLogger::log(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("u"), {},
                   QStringLiteral("Id0000001"), QStringLiteral("logged.mp4"), {}, {});
    put(inLibrary(QStringLiteral("here.mp4")));
    const ReconcileIssue here = issue(QStringLiteral("csv missing"), QStringLiteral("here.mp4"), true);
    // Marked safe like `here`, but no such file is on disk, so the batch has to skip it and keep
    // its issue.
    const ReconcileIssue gone = issue(QStringLiteral("csv missing"), QStringLiteral("gone.mp4"), true);
    const ReconcileIssue other = issue(QStringLiteral("duplicate"), QStringLiteral("dup.mp4"));
    m_coordinator->setIssues({here, gone, other});

    m_model->repairSafeIssues();
    EXPECT_TRUE(m_model->isRepairing());
    // This must have no effect: the result still says one issue, and the last check finds a single
    // row for here.mp4.
    m_model->repairRow(here); // pressed while the batch runs
    waitIdle();
    EXPECT_FALSE(m_model->isRepairing());
    EXPECT_EQ(m_model->repairResult(), QStringLiteral("repaired 1 issue"));
    // Of three issues one was repaired: 3 - 1 = 2, and the remaining two keep their order.
    ASSERT_EQ(m_coordinator->issues().size(), 2);
    EXPECT_EQ(m_coordinator->issues().at(0).id, gone.id);
    EXPECT_EQ(m_coordinator->issues().at(1).id, other.id);
    EXPECT_FALSE(BackupManager::availableBackups().isEmpty());

    // Only the missing file is left as safe: nothing repaired, and no second row for here.mp4.
    m_model->repairSafeIssues();
    waitIdle();
    EXPECT_EQ(m_model->repairResult(), QStringLiteral("no safe repairs were applied"));
    EXPECT_EQ(m_coordinator->issues().size(), 2);
    EXPECT_EQ(loggedNames().count(QStringLiteral("here.mp4")), 1);
}

TEST_F(ReconcileResultsModelTest, ALoneTaggedCandidateOutsideIsMovedInAndItsRowRenamed)
{
    const QString url = QStringLiteral("https://example.com/p/1");
    // The folder of the master log is made beforehand, because the test reads that log at the end
    // as well as the library's own.
    QDir().mkpath(QFileInfo(CSVLogger::masterLogPath()).absolutePath());
    CSVLogger::log(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("t"), url, {}, QStringLiteral("Id0000001"),
                   QStringLiteral("old.jpg"), {}, {});
    // The image has another name than the logged old.jpg; the url in its tag is what ties it to
    // the row.
    const QString outside = taggedImage(homePath(QStringLiteral("Elsewhere/new.jpg")), url);
    m_candidates = {outside};
    const ReconcileIssue missing = issue(QStringLiteral("missing file"), QStringLiteral("old.jpg"), false, url,
                                         QStringLiteral("Id0000001"));
    m_coordinator->setIssues({missing});

    m_model->locateMissingFile(missing);
    // The text is set before `locateMissingFile` returns, so it has to be checked before the wait
    // lets the search finish.
    EXPECT_EQ(m_model->repairResult(), ReconcileResultsModel::searchingText());
    waitIdle();
    // One candidate with the matching tag settles the case, so nobody is asked.
    EXPECT_TRUE(m_panels.isEmpty());
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(inLibrary(QStringLiteral("new.jpg"))));
    EXPECT_EQ(loggedNames(), QStringList{QStringLiteral("new.jpg")});
    QFile master(CSVLogger::masterLogPath());
    ASSERT_TRUE(master.open(QIODevice::ReadOnly));
    // The new name has to reach both logs, not only the one in the library.
    EXPECT_TRUE(master.readAll().contains("new.jpg"));
    EXPECT_TRUE(m_coordinator->issues().isEmpty());
}

TEST_F(ReconcileResultsModelTest, AnUntaggedOrSeveralCandidatesAsk)
{
    // Both files hold plain bytes and no tag, so nothing in them ties them to the issue's url.
    const QString one = put(homePath(QStringLiteral("Elsewhere/clip.mp4")));
    const QString two = put(homePath(QStringLiteral("Other/clip.mp4")));
    const ReconcileIssue missing = issue(QStringLiteral("missing file"), QStringLiteral("clip.mp4"), false,
                                         QStringLiteral("https://example.com/x"));
    m_coordinator->setIssues({missing});

    // Even a lone candidate leads to a question when its tag does not confirm it.
    m_candidates = {one};
    m_model->locateMissingFile(missing);
    waitIdle();
    m_candidates = {one, two};
    m_model->locateMissingFile(missing);
    waitIdle();
    // With nothing found the panel still opens, now with the "Locate" title.
    m_candidates = {};
    m_model->locateOrphanedFile(missing);
    waitIdle();

    ASSERT_EQ(m_panels.size(), 3);
    EXPECT_EQ(m_panels[0].title, QStringLiteral("Multiple copies found"));
    EXPECT_EQ(m_panels[0].message, QStringLiteral("Found 1 files named \"clip.mp4\". Choose the right one."));
    // The panel starts in the folder of the candidate found; without one it falls back to the
    // library folder, as the third panel shows.
    EXPECT_EQ(m_panels[0].directory, QFileInfo(one).absolutePath());
    EXPECT_EQ(m_panels[1].message, QStringLiteral("Found 2 files named \"clip.mp4\". Choose the right one."));
    EXPECT_EQ(m_panels[2].title, QStringLiteral("Locate \"clip.mp4\""));
    EXPECT_EQ(m_panels[2].directory, QDir::cleanPath(m_library->folder()));
    // Cancelled each time: only the status line changed.
    EXPECT_EQ(m_model->repairResult(), ReconcileResultsModel::searchingText());
    // A cancelled panel leaves the issue in the list, so the repair can be started again.
    EXPECT_EQ(m_coordinator->issues().size(), 1);
    EXPECT_TRUE(QFile::exists(one));
    EXPECT_TRUE(QFile::exists(two));
}

TEST_F(ReconcileResultsModelTest, ACandidateInsideTheLibraryIsRenamedNotMoved)
{
    CSVLogger::log(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("t"), {}, {}, {}, QStringLiteral("old.mp4"),
                   {}, {});
    const QString inside = put(inLibrary(QStringLiteral("renamed.mp4")));
    // `m_answer` is unset, so a panel would end as cancelled. The renamed row below therefore
    // shows that this candidate was taken without asking.
    m_candidates = {inside};
    const ReconcileIssue missing = issue(QStringLiteral("missing file"), QStringLiteral("old.mp4"));
    m_coordinator->setIssues({missing});
    m_model->locateMissingFile(missing);
    waitIdle();
    EXPECT_TRUE(QFile::exists(inside));
    EXPECT_EQ(loggedNames(), QStringList{QStringLiteral("renamed.mp4")});
    EXPECT_TRUE(m_coordinator->issues().isEmpty());
}

TEST_F(ReconcileResultsModelTest, ACrossDeviceRestoreCopiesAndRemovesTheSourceLast)
{
    const QString chosen = put(homePath(QStringLiteral("Elsewhere/orphan.mp4")));
    m_answer = chosen;
    m_model->setRename([](const QString &, const QString &) { return EXDEV; });
    const ReconcileIssue orphan = issue(QStringLiteral("orphaned metadata"), QStringLiteral("orphan.mp4"));
    m_coordinator->setIssues({orphan});
    m_model->locateOrphanedFile(orphan);
    waitIdle();
    EXPECT_EQ(m_model->repairResult(), QStringLiteral("located file and repaired metadata"));
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_TRUE(QFile::exists(inLibrary(QStringLiteral("orphan.mp4"))));
    // Nothing was logged beforehand, so this row was created by the repair.
    EXPECT_EQ(loggedNames(), QStringList{QStringLiteral("orphan.mp4")});
    EXPECT_TRUE(m_coordinator->issues().isEmpty());
}

TEST_F(ReconcileResultsModelTest, RestoreNeverReplacesAndAnUnwritableLogPutsTheFileBack)
{
    // The two files share a name but differ in content, which shows below whose bytes survived.
    const QString chosen = put(homePath(QStringLiteral("Elsewhere/orphan.mp4")), "theirs");
    put(inLibrary(QStringLiteral("orphan.mp4")), "ours");
    m_answer = chosen;
    const ReconcileIssue orphan = issue(QStringLiteral("orphaned metadata"), QStringLiteral("orphan.mp4"));
    m_coordinator->setIssues({orphan});
    m_model->locateOrphanedFile(orphan);
    waitIdle();
    EXPECT_EQ(m_model->repairResult(), QStringLiteral("couldn't restore: orphan.mp4 already exists in library"));
    EXPECT_EQ(readFile(inLibrary(QStringLiteral("orphan.mp4"))), QByteArray("ours"));
    // The refusal has to leave the chosen file in place too, so neither side loses anything.
    EXPECT_TRUE(QFile::exists(chosen));

    // Frees the name, so that the second attempt gets past the "already exists" refusal and on to
    // the log.
    QFile::remove(inLibrary(QStringLiteral("orphan.mp4")));
    // A directory now occupies the log's path, so opening it as a file for writing fails whatever
    // the permissions are.
    QDir().mkpath(m_library->logPath()); // the log cannot be written
    m_model->locateOrphanedFile(orphan);
    waitIdle();
    EXPECT_EQ(m_model->repairResult(), QStringLiteral("found file, but couldn't create matching CSV row"));
    // Without a row the restore is undone as a whole: the file is back where it was chosen, the
    // library has no copy, and the issue stays listed.
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(inLibrary(QStringLiteral("orphan.mp4"))));
    EXPECT_EQ(m_coordinator->issues().size(), 1);
}
