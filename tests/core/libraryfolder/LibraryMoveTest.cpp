// Moving the library folder: everything or what could move, `_library` first and whole, never a
// replaced name, nothing while a download runs, and copies across file systems.
#include "PrivateMounts.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/libraryfolder/LibraryMove.h"
#include "core/records/Library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class LibraryMoveTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        oldFolder = homePath(QStringLiteral("Old"));
        newFolder = homePath(QStringLiteral("New"));
        library = std::make_unique<Library>();
        library->setFolder(oldFolder);
    }
    void TearDown() override
    {
        library.reset();
        TempHomeTest::TearDown();
    }

    // Two clips and the library record: the three entries of a small library.
    void fillOld(const QString &folder)
    {
        writeFile(folder + QStringLiteral("/a.mp4"), "clip a");
        writeFile(folder + QStringLiteral("/b.mp4"), "clip b");
        writeFile(folder + QStringLiteral("/_library/Corvantis_downloads.csv"), "header\nrow\n");
    }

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
    EXPECT_TRUE(QDir(oldFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(library->folder(), newFolder);
}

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

TEST_F(LibraryMoveTest, NothingMovesWhileADownloadRuns)
{
    fillOld(oldFolder);
    const auto result = move(true);
    EXPECT_EQ(LibraryMove::statusText(result), QStringLiteral("move failed: a download is running"));
    EXPECT_EQ(library->folder(), oldFolder);
    EXPECT_TRUE(QFile::exists(oldFolder + QStringLiteral("/_library/Corvantis_downloads.csv")));
    EXPECT_TRUE(QFile::exists(oldFolder + QStringLiteral("/a.mp4")));
}

TEST_F(LibraryMoveTest, AnOldFolderThatCannotBeListedFails)
{
    const auto result = move();
    EXPECT_EQ(result.outcome, LibraryMove::Outcome::Failed);
    EXPECT_EQ(library->folder(), oldFolder);
}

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
    struct stat a, b;
    if (::stat(QFile::encodeName(shm.path()).constData(), &a) != 0
        || ::stat(QFile::encodeName(m_home->root()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "/dev/shm and the test home share one file system, so no move crosses one";

    oldFolder = shm.path() + QStringLiteral("/Library");
    library->setFolder(oldFolder);
    fillOld(oldFolder);
    writeFile(oldFolder + QStringLiteral("/clips/deep/c.mov"), QByteArray(1 << 20, 'c'));
    const auto result = move();
    EXPECT_EQ(LibraryMove::statusText(result), QStringLiteral("moved 4 files"));
    EXPECT_EQ(readFile(newFolder + QStringLiteral("/clips/deep/c.mov")), QByteArray(1 << 20, 'c'));
    EXPECT_EQ(readFile(newFolder + QStringLiteral("/_library/Corvantis_downloads.csv")), "header\nrow\n");
    EXPECT_TRUE(QDir(oldFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(newFolder).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).filter(
                    QStringLiteral(".moving-")).isEmpty());
    EXPECT_EQ(library->folder(), newFolder);
}

// A move onto a drive that fills: what stayed behind is named with the reason, and the files that
// arrived are whole.
TEST_F(LibraryMoveTest, AMoveOntoAFullDriveNamesWhatStayedAndWhy)
{
    fillOld(oldFolder);
    writeFile(oldFolder + QStringLiteral("/big.mov"), QByteArray(200 * 1024, 'm'));
    const auto report = PrivateMounts::finish(PrivateMounts::start([&] {
        QVariantMap r;
        if (const auto reason = PrivateMounts::stageSmallDisks({newFolder})) {
            r["skip"] = *reason;
            return r;
        }
        const auto result = move();
        r["status"] = LibraryMove::statusText(result);
        r["a"] = readFile(newFolder + QStringLiteral("/a.mp4"));
        r["log"] = readFile(newFolder + QStringLiteral("/_library/Corvantis_downloads.csv"));
        r["bigLeft"] = QFileInfo(oldFolder + QStringLiteral("/big.mov")).size();
        r["bigArrived"] = QFileInfo::exists(newFolder + QStringLiteral("/big.mov"));
        r["staging"] = QDir(newFolder).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                           .filter(QStringLiteral(".moving-"));
        return r;
    }));
    ASSERT_TRUE(report) << "the child did not finish";
    if (report->contains("skip"))
        GTEST_SKIP() << "no private tmpfs can be mounted here: " << report->value("skip").toString().toStdString();
    EXPECT_EQ(report->value("status").toString(),
              QStringLiteral("moved 3 of 4 files; left in the old folder: big.mov (no space left on the new drive)"));
    EXPECT_EQ(report->value("a").toByteArray(), "clip a");
    EXPECT_EQ(report->value("log").toByteArray(), "header\nrow\n");
    EXPECT_EQ(report->value("bigLeft").toLongLong(), 200 * 1024);
    EXPECT_FALSE(report->value("bigArrived").toBool());
    EXPECT_EQ(report->value("staging").toStringList(), QStringList());
}

} // namespace
