// Changing the library folder from the Library pane: the join, move or switch decision with its
// two questions, the switch's merge message, the move's outcome and the rebuild's highlight.
#include "../HandedServices.h"
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/libraryfolder/FolderChoice.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/settings/LibraryPanePresenter.h"
#include "ui/settings/LibrarySettingsView.h"
#include "ui/settings/SettingsServices.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/WindowServices.h"
#include "ui/widgets/FileDialogs.h"

#include "LibraryPaneSpy.h"
#include "TempHome.h"

#include <QTabWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Ends in a newline so that rows can follow directly. Several tests compare whole log files byte
// for byte against this header plus rows.
const QByteArray kHeader =
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";

QByteArray row(const char *id)
{
    return QByteArray("2024-01-01 10:00,@a,A,T,https://x/") + id + ",20240101," + id + "," + id + ".mp4,,\n";
}

// Each test starts with a real library at Current, the spy over it and a pane on screen. The pane
// uses the spy and the spy refers to the library, so they are built from the library upwards and
// released the other way round in TearDown.
class LibraryFolderChangeTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        current = homePath(QStringLiteral("Current"));
        picked = homePath(QStringLiteral("Picked"));
        library = std::make_unique<Library>(settings());
        library->setFolder(current);
        backend = std::make_unique<LibraryPaneSpy>(*library);
        backend->foldersWritten.clear();
        pane = std::make_unique<LibrarySettingsView>(new LibraryPanePresenter(*backend, settings()), [] {},
                                                     [](const QStringList &, QWidget *) {});
        // The pane has to be shown: QWidget::isVisible(), on which statusLine() relies, is false
        // for a child of a hidden window.
        pane->show();
    }
    void TearDown() override
    {
        // The prepared answers are set through static functions and outlive the pane. Clearing
        // both keeps an answer that a test did not use up from reaching the next test.
        FileDialogs::setNextAnswerForTesting(std::nullopt);
        LibrarySettingsView::setNextQuestionAnswerForTesting(std::nullopt);
        pane.reset();
        backend.reset();
        library.reset();
        TempHomeTest::TearDown();
    }

    LibraryPanePresenter *model() const { return pane->presenter(); }

    // "change", the folder dialog answered with `folder`, the question (if any) with `answer`.
    void change(const QString &folder, std::optional<QString> answer = std::nullopt)
    {
        // Both answers must be in place before the click, since the dialog and the question come
        // up while it is handled. Passing no answer also clears one left by an earlier call.
        FileDialogs::setNextAnswerForTesting(folder);
        LibrarySettingsView::setNextQuestionAnswerForTesting(answer);
        QTest::mouseClick(pane->findChild<QPushButton *>(QStringLiteral("change")), Qt::LeftButton);
        // The folder change can go on after the click returns; qWaitFor runs the event loop
        // meanwhile. A failed ASSERT returns from change() alone, so the test that called it
        // carries on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model()->isBusy(); }, kEventLimitMs));
    }

    // Three files in the current folder: two clips and the log under _library. They are the 3 in
    // "move 3 files", and the log holds one row, vidA.
    void fillCurrent()
    {
        writeFile(current + QStringLiteral("/a.mp4"), "a");
        writeFile(current + QStringLiteral("/b.mp4"), "b");
        writeFile(current + QStringLiteral("/_library/Corvantis_downloads.csv"), kHeader + row("vidA"));
    }

    QString statusLine() const
    {
        auto *label = pane->findChild<QLabel *>(QStringLiteral("moveStatus"));
        return label->isVisible() ? label->text() : QString();
    }

    QString current;
    QString picked;
    std::unique_ptr<Library> library;
    std::unique_ptr<LibraryPaneSpy> backend;
    std::unique_ptr<LibrarySettingsView> pane;
};

TEST(FolderChoiceTest, DecidesBetweenJoinMoveSwitchAndNothing)
{
    TempHome home;
    const QString current = home.path(QStringLiteral("current"));
    const auto write = [&](const QString &relative, const QByteArray &bytes) {
        const QString path = home.path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Three rows, with an empty line and a line of two spaces after the first. The expected count
    // of 3 shows that blank lines are not entries.
    write(QStringLiteral("join3/_library/Corvantis_downloads.csv"), kHeader + row("a") + "\n  \n" + row("b") + row("c"));
    write(QStringLiteral("join0/_library/Corvantis_downloads.csv"), kHeader);
    write(QStringLiteral("latin1/_library/Corvantis_downloads.csv"), kHeader + "caf\xe9,\n");
    QDir().mkpath(home.path(QStringLiteral("empty")));

    using FolderChoice::Kind;
    struct Case
    {
        const char *picked;
        bool currentFilled;
        Kind kind;
        // What the count means depends on the kind: rows in the picked log for Join, files in the
        // current folder for Move, and 0 for Switch and Nothing.
        int count;
    } const cases[] = {
        {"join3", true, Kind::Join, 3},
        {"join0", false, Kind::Join, 0},
        {"latin1", false, Kind::Switch, 0}, // not UTF-8: no library; an empty current folder switches
        {"latin1", true, Kind::Move, 3},
        {"empty", true, Kind::Move, 3},
        {"empty", false, Kind::Switch, 0},
        {"current", true, Kind::Nothing, 0},
    };
    for (const Case &c : cases) {
        QDir(current).removeRecursively();
        if (c.currentFilled) {
            write(QStringLiteral("current/a.mp4"), "a");
            write(QStringLiteral("current/b.mp4"), "b");
            // Makes the third file behind the expected 3. Files under _library count as files to
            // move even when there is no log among them.
            write(QStringLiteral("current/_library/README.txt"), "r");
        }
        const auto choice = FolderChoice::decide(home.path(QString::fromLatin1(c.picked)), current);
        EXPECT_EQ(choice.kind, c.kind) << c.picked << c.currentFilled;
        EXPECT_EQ(choice.count, c.count) << c.picked << c.currentFilled;
    }
    // A missing current folder switches at once.
    EXPECT_EQ(FolderChoice::decide(home.path(QStringLiteral("empty")), home.path(QStringLiteral("gone"))).kind,
              Kind::Switch);
}

TEST_F(LibraryFolderChangeTest, TheMoveQuestionReadsItsCountAndMovesEverything)
{
    fillCurrent();
    // Only the folder is answered in advance. The question therefore stays open, and its text and
    // button can be read before answerMove() replies.
    FileDialogs::setNextAnswerForTesting(picked);
    QTest::mouseClick(pane->findChild<QPushButton *>(QStringLiteral("change")), Qt::LeftButton);
    ASSERT_TRUE(model()->showMoveConfirm());
    EXPECT_EQ(model()->moveMessage(),
              QStringLiteral("your current download folder has 3 files. move them to the new location?"));
    EXPECT_EQ(model()->moveButtonText(), QStringLiteral("move 3 files"));
    QSignalSpy moving(library.get(), &Library::movingChanged);
    model()->answerMove(LibraryPanePresenter::MoveAnswer::Move);
    // Waits for the second signal as well as for the end of the busy state, because at(1) below
    // needs two recorded signals.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model()->isBusy() && moving.count() == 2; }, kEventLimitMs));
    // No download starts from the press until the new folder is in force.
    EXPECT_TRUE(moving.at(0).at(0).toBool());
    EXPECT_FALSE(moving.at(1).at(0).toBool());
    EXPECT_FALSE(library->moving());

    EXPECT_EQ(statusLine(), QStringLiteral("moved 3 files"));
    EXPECT_EQ(library->folder(), picked);
    EXPECT_EQ(backend->foldersWritten, QStringList{picked});
    EXPECT_TRUE(QFile::exists(picked + QStringLiteral("/_library/Corvantis_downloads.csv")));
    EXPECT_EQ(model()->recentFolders().value(0), current);
}

TEST_F(LibraryFolderChangeTest, AFolderThatCannotBeWrittenIsNotTakenAndTheStatusSaysWhy)
{
    fillCurrent();
    // On Linux /proc is a kernel file system in which a process cannot create folders, so the pick
    // fails whatever rights the test runs with.
    change(QStringLiteral("/proc/corvantis-library"));
    EXPECT_EQ(statusLine(), LibraryPanePresenter::unwritableText);
    EXPECT_FALSE(model()->showMoveConfirm());
    EXPECT_EQ(library->folder(), current);
    EXPECT_TRUE(backend->foldersWritten.isEmpty());
}

TEST_F(LibraryFolderChangeTest, TheMoveQuestionsOtherAnswers)
{
    fillCurrent();
    // The folder panel cancelled: no question, nothing changes.
    change(QString());
    EXPECT_FALSE(model()->showMoveConfirm());
    EXPECT_EQ(library->folder(), current);
    EXPECT_TRUE(backend->foldersWritten.isEmpty());

    change(picked, QStringLiteral("cancel"));
    EXPECT_EQ(library->folder(), current);
    EXPECT_TRUE(backend->foldersWritten.isEmpty());
    EXPECT_FALSE(model()->pendingURL());

    // The same folder picked again after the cancel. This answer takes the new folder and leaves
    // the files where they are, so a.mp4 is still under Current and no status line appears.
    change(picked, QStringLiteral("just change folder"));
    EXPECT_EQ(library->folder(), picked);
    EXPECT_TRUE(QFile::exists(current + QStringLiteral("/a.mp4")));
    EXPECT_EQ(statusLine(), QString());
}

TEST_F(LibraryFolderChangeTest, NothingMovesWhileADownloadRuns)
{
    fillCurrent();
    // The pane already exists, yet this takes effect: the function that the spy hands out shares
    // the flag and reads it at each call.
    backend->setDownloadRunning(true);
    change(picked, QStringLiteral("move 3 files"));
    EXPECT_EQ(statusLine(), QStringLiteral("move failed: a download is running"));
    EXPECT_EQ(library->folder(), current);
    EXPECT_TRUE(QFile::exists(current + QStringLiteral("/a.mp4")));
}

// The settings window hands the application's answer to its Library pane.
TEST_F(LibraryFolderChangeTest, TheSettingsWindowsPaneAsksTheApplicationWhetherADownloadRuns)
{
    fillCurrent();
    SettingsServices services;
    services.downloadRunning = [] { return true; };
    LibraryWatcher watcher(*library);
    // A second pane over the same library. It has its own presenter, so the checks below go
    // through libraryPane and not through model() or statusLine(), which belong to the fixture's
    // pane.
    SettingsView window({*library, watcher, settings(), DiagnosticsManager::shared(),
                         HandedServices::navigator()},
                        services);
    window.tabs()->setCurrentIndex(SettingsView::LibraryTab);
    LibrarySettingsView *libraryPane = window.findChild<LibrarySettingsView *>();
    ASSERT_NE(libraryPane, nullptr);
    FileDialogs::setNextAnswerForTesting(picked);
    LibrarySettingsView::setNextQuestionAnswerForTesting(QStringLiteral("move 3 files"));
    QTest::mouseClick(libraryPane->findChild<QPushButton *>(QStringLiteral("change")), Qt::LeftButton);
    EXPECT_EQ(libraryPane->presenter()->moveStatus(), QStringLiteral("move failed: a download is running"));
    EXPECT_EQ(library->folder(), current);
    EXPECT_TRUE(QFile::exists(current + QStringLiteral("/a.mp4")));
}

TEST_F(LibraryFolderChangeTest, JoiningSwitchesWithoutMovingAndCancelChangesNothing)
{
    fillCurrent();
    // Its one row is the 1 in the join message. With a log in the picked folder the question is
    // about joining, even though the current folder has files to move.
    writeFile(picked + QStringLiteral("/_library/Corvantis_downloads.csv"), kHeader + row("vidP"));
    change(picked, QStringLiteral("cancel"));
    EXPECT_EQ(model()->joinMessage(),
              QStringLiteral("this folder already has a Corvantis library with 1 entries. switch to it?"));
    EXPECT_EQ(library->folder(), current);

    change(picked, QStringLiteral("join"));
    EXPECT_EQ(library->folder(), picked);
    EXPECT_EQ(backend->foldersWritten, QStringList{picked});
    EXPECT_TRUE(QFile::exists(current + QStringLiteral("/a.mp4")));
    EXPECT_EQ(model()->recentFolders().value(0), current);
}

TEST_F(LibraryFolderChangeTest, AfterASwitchTheStoreHoldsOnlyTheNewLibrarysRecords)
{
    // Puts one record into the store of the given folder. It leaves the library at that folder, so
    // the order of the two calls below matters: Current comes last and is in force when the switch
    // starts.
    const auto record = [&](const QString &folder, const QString &key) {
        library->setFolder(folder);
        OriginalSource source;
        source.keyType = QStringLiteral("video_id");
        source.title = key;
        ASSERT_TRUE(library->originalSources().appendEvent(key, source));
    };
    record(picked, QStringLiteral("vidNew"));
    writeFile(picked + QStringLiteral("/_library/Corvantis_downloads.csv"), kHeader + row("vidNew"));
    record(current, QStringLiteral("vidOld"));
    backend->foldersWritten.clear();

    change(picked, QStringLiteral("join"));
    EXPECT_EQ(backend->foldersWritten, QStringList{picked});
    // Exactly one key: the cache was replaced by the new library's store, and vidOld was not
    // carried over.
    EXPECT_EQ(library->originalSources().cache().keys(), QStringList{QStringLiteral("vidNew")});

    // A library without a store has no records at all, not those of the one left.
    const QString bare = homePath(QStringLiteral("Bare"));
    model()->switchFolder(bare);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model()->isBusy(); }, kEventLimitMs));
    EXPECT_TRUE(library->originalSources().cache().isEmpty());
    EXPECT_EQ(model()->recentFolders().value(0), picked);
}

TEST_F(LibraryFolderChangeTest, ASwitchReportsTheRowsMergedFromConflictCopies)
{
    struct Case
    {
        QByteArray copy;
        QString status;
    } const cases[] = {
        {kHeader, QString()},
        {kHeader + row("vidN1"), QStringLiteral("merged 1 entry from conflict copy")},
        {kHeader + row("vidN2") + row("vidN3"), QStringLiteral("merged 2 entries from conflict copies")},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString folder = homePath(QStringLiteral("Synced%1").arg(++n));
        // The folder has a conflict copy and no log of its own, so each row in the copy is new. A
        // header alone merges nothing and shows no status, one row gives "1 entry", two give "2
        // entries".
        writeFile(folder + QStringLiteral("/_library/Corvantis_downloads (conflict).csv"), c.copy);
        model()->switchFolder(folder);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model()->isBusy(); }, kEventLimitMs));
        EXPECT_EQ(statusLine(), c.status) << n;
        EXPECT_EQ(library->folder(), folder);
    }
}

// After joining another library, the master log holds rows of the library left (and of every
// other): the rebuild names how many it would add before it adds any, and a cancel adds none.
TEST_F(LibraryFolderChangeTest, ARebuildAfterAJoinWarnsWithTheCountFirst)
{
    fillCurrent();
    // The master log has vidA, vidB and vidC, and the picked library has vidC. After the join vidA
    // and vidB are lacking, which makes the 2 in the question and in "add 2 rows".
    writeFile(CSVLogger::masterLogPath(), kHeader + row("vidA") + row("vidB") + row("vidC"));
    writeFile(picked + QStringLiteral("/_library/Corvantis_downloads.csv"), kHeader + row("vidC"));
    change(picked, QStringLiteral("join"));
    ASSERT_EQ(library->folder(), picked);

    // The question as the pane shows it; each button answers it.
    const auto answer = [&](const QString &button) {
        QMessageBox *box = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            box = pane->findChild<QMessageBox *>();
            return box && box->isVisible();
        }, kEventLimitMs));
        if (!box)
            return;
        EXPECT_EQ(box->text(),
                  QStringLiteral("the master log holds 2 rows that this library's log lacks. it keeps the rows of every "
                                 "library you used, so rows from another library name files that are not in this folder."));
        QStringList texts;
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            texts << b->text();
            if (b->text() == button)
                chosen = b;
        }
        EXPECT_EQ(texts.size(), 2) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("add 2 rows"))) << texts.join(u'|').toStdString();
        ASSERT_TRUE(chosen);
        chosen->click();
        // Waits until the box is gone, not just hidden, or the next call could find this one
        // again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->findChild<QMessageBox *>(); }, kEventLimitMs));
    };
    QTest::mouseClick(pane->findChild<QPushButton *>(QStringLiteral("rebuild")), Qt::LeftButton);
    answer(QStringLiteral("cancel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model()->isBusy(); }, kEventLimitMs));
    EXPECT_FALSE(model()->showRebuildConfirm());
    EXPECT_EQ(readFile(library->logPath()), kHeader + row("vidC"));

    QTest::mouseClick(pane->findChild<QPushButton *>(QStringLiteral("rebuild")), Qt::LeftButton);
    answer(QStringLiteral("add 2 rows"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model()->isBusy() && model()->rebuildFlashed(); }, kEventLimitMs));
    // The added rows go after the existing one, in the order of the master log: vidC, then vidA
    // and vidB.
    EXPECT_EQ(readFile(library->logPath()), kHeader + row("vidC") + row("vidA") + row("vidB"));
}

TEST_F(LibraryFolderChangeTest, ARebuildHighlightsItsRowUntilTheHighlightEnds)
{
    model()->setFlashDurationForTesting(50);
    // The current library has no log yet, so the one master row is all that is lacking; the
    // rebuild then creates the log with its header.
    writeFile(CSVLogger::masterLogPath(), kHeader + row("vidM"));
    LibrarySettingsView::setNextQuestionAnswerForTesting(QStringLiteral("add 1 row"));
    QTest::mouseClick(pane->findChild<QPushButton *>(QStringLiteral("rebuild")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model()->rebuildFlashed(); }, kEventLimitMs));
    EXPECT_EQ(readFile(library->logPath()), kHeader + row("vidM"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model()->rebuildFlashed(); }, kEventLimitMs));

    // A log that cannot be opened: the explanation says so, and no highlight.
    QFile::remove(library->logPath());
    // A directory with the log's name takes its place, so opening the log as a file fails.
    QDir().mkpath(library->logPath());
    model()->rebuildFromMaster();
    auto *explanation = pane->findChild<QLabel *>(QStringLiteral("rebuildExplanation"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return explanation->text() == QStringLiteral("rebuild failed"); }, kEventLimitMs));
    EXPECT_FALSE(model()->rebuildFlashed());
}

} // namespace
