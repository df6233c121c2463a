// Moving the library folder: everything or what could move, `_library` first and whole, never a
// replaced name, nothing while a download runs, and copies across file systems.
#include "KilledChild.h"
#include "PrivateMounts.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/libraryfolder/LibraryMove.h"
#include "core/records/Library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class LibraryMoveTest : public TempHomeTest
{
protected:
    // The base class goes first because homePath() and settings() are used right after it. Neither
    // folder is created here: a test that writes nothing has an old folder that does not exist.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        oldFolder = homePath(QStringLiteral("Old"));
        newFolder = homePath(QStringLiteral("New"));
        library = std::make_unique<Library>(settings());
        library->setFolder(oldFolder);
    }
    // The library is built on settings(), so it is released before the base class tears down, in
    // the reverse order of SetUp.
    void TearDown() override
    {
        library.reset();
        TempHomeTest::TearDown();
    }

    // Two clips and the library record: the three entries of a small library.
    void fillOld(const QString &folder)
    {
        // No folder is made first, so writeFile() has to create missing parents. The move counts
        // top-level entries, which makes `_library` one of the three however much it holds.
        writeFile(folder + QStringLiteral("/a.mp4"), "clip a");
        writeFile(folder + QStringLiteral("/b.mp4"), "clip b");
        writeFile(folder + QStringLiteral("/_library/Corvantis_downloads.csv"), "header\nrow\n");
    }

    // The last argument is a question the move asks, not a fixed state; here it gets the same
    // answer each time.
    LibraryMove::Result move(bool downloadRunning = false)
    {
        return LibraryMove::run(*library, newFolder, [downloadRunning] { return downloadRunning; });
    }

    QString oldFolder;
    QString newFolder;
    std::unique_ptr<Library> library;
};

TEST_F(LibraryMoveTest, MovesEveryEntryAndChangesTheFolder)
{
    fillOld(oldFolder);
    const auto result = move();
    EXPECT_EQ(result.outcome, LibraryMove::Outcome::Moved);
    EXPECT_EQ(LibraryMove::statusText(result), QStringLiteral("moved 3 files"));
    EXPECT_EQ(readFile(newFolder + QStringLiteral("/a.mp4")), "clip a");
    EXPECT_EQ(readFile(newFolder + QStringLiteral("/_library/Corvantis_downloads.csv")), "header\nrow\n");
    // Hidden names are listed too, so a leftover staging copy, whose name starts with a dot, would
    // fail this as well.
    EXPECT_TRUE(QDir(oldFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(library->folder(), newFolder);
}

// A clash on an ordinary file does not stop the move: a.mp4 and `_library` go, b.mp4 stays, which
// makes 2 of 3. Both versions of b.mp4 must keep their contents.
TEST_F(LibraryMoveTest, ANameTakenInTheNewFolderStaysBehindAndIsCounted)
{
    fillOld(oldFolder);
    writeFile(newFolder + QStringLiteral("/b.mp4"), "someone else's b");
    const auto result = move();
    EXPECT_EQ(LibraryMove::statusText(result),
              QStringLiteral("moved 2 of 3 files; left in the old folder: b.mp4 (the new folder already holds that name)"));
    EXPECT_EQ(readFile(newFolder + QStringLiteral("/b.mp4")), "someone else's b");
    EXPECT_EQ(readFile(oldFolder + QStringLiteral("/b.mp4")), "clip b");
}

// A taken `_library` is different from a taken clip name. It is not merged with the folder already
// there, and because it goes first, the move ends before any clip has left and the library keeps
// its old folder.
TEST_F(LibraryMoveTest, ALibraryRecordThatCannotMoveMovesNothing)
{
    fillOld(oldFolder);
    writeFile(newFolder + QStringLiteral("/_library/other.txt"), "in the way");
    const auto result = move();
    EXPECT_EQ(LibraryMove::statusText(result), QStringLiteral("move failed"));
    EXPECT_EQ(library->folder(), oldFolder);
    EXPECT_TRUE(QFile::exists(oldFolder + QStringLiteral("/a.mp4")));
    EXPECT_TRUE(QFile::exists(oldFolder + QStringLiteral("/_library/Corvantis_downloads.csv")));
    EXPECT_FALSE(QFile::exists(newFolder + QStringLiteral("/a.mp4")));
}

// The refusal must come before the first entry is touched, so both the record and a clip are
// looked for in their old places.
TEST_F(LibraryMoveTest, NothingMovesWhileADownloadRuns)
{
    fillOld(oldFolder);
    const auto result = move(true);
    EXPECT_EQ(LibraryMove::statusText(result), QStringLiteral("move failed: a download is running"));
    EXPECT_EQ(library->folder(), oldFolder);
    EXPECT_TRUE(QFile::exists(oldFolder + QStringLiteral("/_library/Corvantis_downloads.csv")));
    EXPECT_TRUE(QFile::exists(oldFolder + QStringLiteral("/a.mp4")));
}

// The old folder was never created, so there is nothing to list. This has to count as a failure
// and not as an empty library moved with success, which would change the folder.
TEST_F(LibraryMoveTest, AnOldFolderThatCannotBeListedFails)
{
    const auto result = move();
    EXPECT_EQ(result.outcome, LibraryMove::Outcome::Failed);
    EXPECT_EQ(library->folder(), oldFolder);
}

// The target is itself an entry of the old folder and cannot be moved into itself. It is counted
// but left alone: a.mp4, b.mp4, `_library` and Sub make 4, of which 3 move. The status gives no
// reason for it, unlike for a name clash.
TEST_F(LibraryMoveTest, ASubfolderOfTheLibraryStaysWhereItIs)
{
    fillOld(oldFolder);
    newFolder = oldFolder + QStringLiteral("/Sub");
    QDir().mkpath(newFolder);
    const auto result = move();
    EXPECT_EQ(LibraryMove::statusText(result), QStringLiteral("moved 3 of 4 files"));
    EXPECT_TRUE(QFile::exists(newFolder + QStringLiteral("/a.mp4")));
    EXPECT_TRUE(QFile::exists(newFolder + QStringLiteral("/_library/Corvantis_downloads.csv")));
    EXPECT_EQ(library->folder(), newFolder);
}

// Calls the single step directly, without the checks of a whole move around it. A plain rename(2)
// would replace the target in silence, so the refusal has to come from moveEntry() itself.
TEST_F(LibraryMoveTest, MoveEntryNeverReplacesAFile)
{
    const QString from = writeFile(QStringLiteral("x/one"), "mine");
    const QString to = writeFile(QStringLiteral("y/one"), "theirs");
    EXPECT_FALSE(LibraryMove::moveEntry(from, to));
    EXPECT_EQ(readFile(from), "mine");
    EXPECT_EQ(readFile(to), "theirs");
}

// The one real cross-device path: rename(2) answers EXDEV there, and the copy-check-rename runs.
TEST_F(LibraryMoveTest, AcrossFileSystemsTheFilesArriveWholeAndLeaveTheOldFolder)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/corvantis-move-XXXXXX"));
    if (!shm.isValid())
        GTEST_SKIP() << "/dev/shm cannot hold a temporary folder here";
    // Different device numbers mean different file systems. If they were equal, a rename would
    // simply succeed and the copy path would go untested, so the test skips instead of passing for
    // the wrong reason.
    struct stat a, b;
    if (::stat(QFile::encodeName(shm.path()).constData(), &a) != 0
        || ::stat(QFile::encodeName(m_home->root()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "/dev/shm and the test home share one file system, so no move crosses one";

    // The old folder goes onto /dev/shm while the new one stays in the test home, so each entry
    // has to cross over.
    oldFolder = shm.path() + QStringLiteral("/Library");
    library->setFolder(oldFolder);
    fillOld(oldFolder);
    // One MiB two folders down makes the copy walk a tree. The whole of `clips` is one entry,
    // hence 4 with the two clips and `_library`.
    writeFile(oldFolder + QStringLiteral("/clips/deep/c.mov"), QByteArray(1 << 20, 'c'));
    const auto result = move();
    EXPECT_EQ(LibraryMove::statusText(result), QStringLiteral("moved 4 files"));
    EXPECT_EQ(readFile(newFolder + QStringLiteral("/clips/deep/c.mov")), QByteArray(1 << 20, 'c'));
    EXPECT_EQ(readFile(newFolder + QStringLiteral("/_library/Corvantis_downloads.csv")), "header\nrow\n");
    EXPECT_TRUE(QDir(oldFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Copies are staged under names containing ".moving-" and renamed once complete, so none of
    // those names may remain.
    EXPECT_TRUE(QDir(newFolder).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).filter(
                    QStringLiteral(".moving-")).isEmpty());
    EXPECT_EQ(library->folder(), newFolder);
}

// A move onto a drive that fills: what stayed behind is named with the reason, and the files that
// arrived are whole.
TEST_F(LibraryMoveTest, AMoveOntoAFullDriveNamesWhatStayedAndWhy)
{
    fillOld(oldFolder);
    // This file has to be larger than the small disk staged below, while the clips and the record
    // fit on it.
    writeFile(oldFolder + QStringLiteral("/big.mov"), QByteArray(200 * 1024, 'm'));
    // The move and all reading of the new folder happen inside this function, where the small disk
    // is mounted. The results come back as a map and are checked afterwards.
    const auto report = PrivateMounts::finish(PrivateMounts::start([&] {
        QVariantMap r;
        // The new folder must be on the small disk before the move starts. A returned reason means
        // it could not be mounted, and is passed on as a skip, not a failure.
        if (const auto reason = PrivateMounts::stageSmallDisks({newFolder})) {
            r[QStringLiteral("skip")] = *reason;
            return r;
        }
        const auto result = move();
        r[QStringLiteral("status")] = LibraryMove::statusText(result);
        r[QStringLiteral("a")] = readFile(newFolder + QStringLiteral("/a.mp4"));
        r[QStringLiteral("log")] = readFile(newFolder + QStringLiteral("/_library/Corvantis_downloads.csv"));
        // The original must still have its full 200 * 1024 bytes: it may be removed only after its
        // copy has arrived whole.
        r[QStringLiteral("bigLeft")] = QFileInfo(oldFolder + QStringLiteral("/big.mov")).size();
        r[QStringLiteral("bigArrived")] = QFileInfo::exists(newFolder + QStringLiteral("/big.mov"));
        r[QStringLiteral("staging")] = QDir(newFolder).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                           .filter(QStringLiteral(".moving-"));
        return r;
    }));
    ASSERT_TRUE(report) << "the child did not finish";
    if (report->contains(QStringLiteral("skip")))
        GTEST_SKIP() << "no private tmpfs can be mounted here: " << report->value(QStringLiteral("skip")).toString().toStdString();
    // The full disk stops big.mov alone; the other three entries count as moved.
    EXPECT_EQ(report->value(QStringLiteral("status")).toString(),
              QStringLiteral("moved 3 of 4 files; left in the old folder: big.mov (no space left on the new drive)"));
    EXPECT_EQ(report->value(QStringLiteral("a")).toByteArray(), "clip a");
    EXPECT_EQ(report->value(QStringLiteral("log")).toByteArray(), "header\nrow\n");
    EXPECT_EQ(report->value(QStringLiteral("bigLeft")).toLongLong(), 200 * 1024);
    EXPECT_FALSE(report->value(QStringLiteral("bigArrived")).toBool());
    EXPECT_EQ(report->value(QStringLiteral("staging")).toStringList(), QStringList());
}

// A move killed at any point is finished or undone at the next start: every file is in exactly one
// of the two folders, whole, the library folder is the one that holds the log, and the user is
// told which files are where. Across drives a kill also leaves originals of finished copies and a
// copy cut half-way, which the next start removes.
TEST_F(LibraryMoveTest, AMoveKilledMidwayIsFinishedOrUndoneAtTheNextStart)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/corvantis-move-XXXXXX"));
    struct stat a, b;
    // Without a second drive the test is not skipped as a whole: the cases within one file system
    // still run.
    const bool otherDrive = shm.isValid() && ::stat(QFile::encodeName(shm.path()).constData(), &a) == 0
        && ::stat(QFile::encodeName(m_home->root()).constData(), &b) == 0 && a.st_dev != b.st_dev;
    const QByteArray log = "header\nrow\n";
    // With `_library` these make six top-level entries: a.mp4, b.mp4, c.mp4, clash.mp4, clips and
    // `_library`. clash.mp4 can never move, because the new folder gets its own file of that name.
    const QMap<QString, QByteArray> files{{QStringLiteral("a.mp4"), "clip a"},
                                          {QStringLiteral("b.mp4"), "clip b"},
                                          {QStringLiteral("c.mp4"), "clip c"},
                                          {QStringLiteral("clips/deep/d.mov"), QByteArray(1 << 16, 'd')},
                                          {QStringLiteral("clash.mp4"), "mine"}};
    // The log goes first, so a kill at 0 finds it still in the old folder and the move is undone.
    // From 1 on it is already in the new folder, and the move is finished instead.
    const struct
    {
        int killedAfter; // entries moved when the kill came; 0: once the move was recorded
        bool acrossDrives;
    } cases[] = {{0, false}, {1, false}, {3, false}, {0, true}, {1, true}, {3, true}};
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "killed after " << c.killedAfter << (c.acrossDrives ? ", across drives" : ""));
        if (c.acrossDrives && !otherDrive)
            continue; // /dev/shm is missing or shares the home's file system
        ++run;
        // Each case gets fresh folder names, so that nothing left by an earlier one can change its
        // counts.
        oldFolder = (c.acrossDrives ? shm.path() : homePath()) + QStringLiteral("/Old%1").arg(run);
        newFolder = homePath(QStringLiteral("New%1").arg(run));
        library->setFolder(oldFolder);
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeFile(oldFolder + u'/' + it.key(), it.value());
        writeFile(oldFolder + QStringLiteral("/_library/Corvantis_downloads.csv"), log);
        writeFile(newFolder + QStringLiteral("/clash.mp4"), "theirs");

        // The progress callback runs between entries and calls reached() at the chosen count,
        // which is where the move is cut off.
        const bool killed = KilledChild::killAt([&](const std::function<void()> &reached) {
            LibraryMove::run(*library, newFolder, {}, [&](int moved, int) {
                if (moved == c.killedAfter)
                    reached();
            });
        });
        ASSERT_TRUE(killed) << "the move was not killed midway";
        struct stat journal;
        // The journal has to outlive the kill, since the next start learns from it that a move was
        // under way. Its mode lets the owner alone read and write it; the mask drops the file type
        // bits.
        ASSERT_EQ(::stat(QFile::encodeName(LibraryMove::journalPath()).constData(), &journal), 0);
        EXPECT_EQ(journal.st_mode & 0777, 0600u);
        // A copy that the kill cut half-way, as a copy across drives leaves it.
        writeFile(newFolder + QStringLiteral("/.c.mp4.moving-0a1b2c3d"), "cl");

        // The next start. Its settings may still name the old folder: the kill came before they
        // were written out.
        const std::optional<QString> report = LibraryMove::resumeInterrupted(*library);
        ASSERT_TRUE(report.has_value());
        EXPECT_FALSE(QFile::exists(LibraryMove::journalPath()));
        // Resuming removes the journal, so a second start finds nothing to do and reports nothing.
        EXPECT_FALSE(LibraryMove::resumeInterrupted(*library).has_value());
        const bool undone = c.killedAfter == 0;
        const QString libraryFolder = undone ? oldFolder : newFolder;
        const QString otherFolder = undone ? newFolder : oldFolder;
        EXPECT_EQ(library->folder(), libraryFolder);
        // The library object and the stored settings must name the same folder, or the start after
        // this one would open the wrong one.
        EXPECT_EQ(settings().downloadFolderPath(), libraryFolder);
        EXPECT_EQ(readFile(library->logPath()), log);
        EXPECT_EQ(library->logPath(), libraryFolder + QStringLiteral("/_library/Corvantis_downloads.csv"));
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            // This name exists in both folders by design, so the rule of exactly one place does
            // not apply; its two versions are checked below.
            if (it.key() == QStringLiteral("clash.mp4"))
                continue;
            EXPECT_EQ(readFile(libraryFolder + u'/' + it.key()), it.value()) << it.key().toStdString();
            EXPECT_FALSE(QFileInfo::exists(otherFolder + u'/' + it.key())) << it.key().toStdString();
        }
        EXPECT_EQ(readFile(oldFolder + QStringLiteral("/clash.mp4")), "mine");
        EXPECT_EQ(readFile(newFolder + QStringLiteral("/clash.mp4")), "theirs");
        // Full listings, hidden names included, also catch the half copy planted above and any
        // original whose copy was already finished.
        const QStringList oldLeft = QDir(oldFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QStringList newLeft = QDir(newFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (undone) {
            EXPECT_EQ(newLeft, QStringList{QStringLiteral("clash.mp4")});
            EXPECT_TRUE(report->contains(QStringLiteral("the move was undone: every file is still in \u201c") + oldFolder));
        } else {
            EXPECT_EQ(oldLeft, QStringList{QStringLiteral("clash.mp4")});
            // Six names are the five entries that moved and the clash.mp4 that was there before;
            // the report counts the five out of the library's six.
            EXPECT_EQ(newLeft.size(), 6);
            EXPECT_TRUE(report->contains(QStringLiteral("5 of 6 files are in \u201c") + newFolder)) << report->toStdString();
            EXPECT_TRUE(report->contains(QStringLiteral("Left in \u201c") + oldFolder
                                        + QStringLiteral("\u201d: clash.mp4 (the new folder already holds that name)")))
                << report->toStdString();
        }
    }
    // Guards against a loop that checks nothing: run ends at 3 without a second drive and at 6
    // with one.
    EXPECT_GT(run, 0);
}

} // namespace
