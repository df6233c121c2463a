/*
 * Exercises AtomicFile::write on real files: what it keeps of the target, what remains after a
 * failure, and what a killed process leaves behind. The first tests list the folder afterwards to
 * show that no temporary file stays. The last forks a child that writes until it is killed, then
 * lets removeLeftovers tidy up.
 */
#include "SettledFork.h"
#include "TempHome.h"

#include "core/base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class AtomicFileTest : public TempHomeTest
{
protected:
    static unsigned modeOf(const QString &path)
    {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        // Keeps only the permission bits, dropping the file type.
        return st.st_mode & 0777;
    }
    QStringList folderEntries() const
    {
        // Hidden files are listed so that a temporary file left behind would show; folders are
        // not.
        return QDir(homePath(QStringLiteral("d"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST_F(AtomicFileTest, ReplacesTheFileKeepingItsModeAndFollowingALink)
{
    const QString path = writeFile(QStringLiteral("d/file"), "old");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    ASSERT_TRUE(AtomicFile::write(path, "new"));
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(modeOf(path), 0640u);

    // Permissions passed in take the place of the mode the file had.
    ASSERT_TRUE(AtomicFile::write(path, "private", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(modeOf(path), 0600u);

    const QString link = homePath(QStringLiteral("d/link"));
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(AtomicFile::write(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(path), "through the link");

    const QString fresh = homePath(QStringLiteral("d/fresh"));
    ASSERT_TRUE(AtomicFile::write(fresh, ""));
    // umask can only be read by setting it, so it is put back at once. With a mask of 022 a new
    // file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(fresh), 0666u & ~mask);
    EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("file"), QStringLiteral("fresh"), QStringLiteral("link")}));
}

// The full disk is staged in RecordsDurabilityTest; here the rename is what fails.
TEST_F(AtomicFileTest, AFailureLeavesWhatWasThereAndSaysWhy)
{
    // The target is a folder with a file in it, which a rename can't replace.
    const QString inside = writeFile(QStringLiteral("d/folder/kept"), "old");
    QString error;
    EXPECT_FALSE(AtomicFile::write(homePath(QStringLiteral("d/folder")), "new", std::nullopt, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(inside), "old");
    EXPECT_EQ(folderEntries(), QStringList());

    EXPECT_FALSE(AtomicFile::write(homePath(QStringLiteral("missing/file")), "new", std::nullopt, &error));
}

} // namespace

// A write killed before its rename leaves its hidden temporary file beside the target: the next
// start removes it (and nothing else), and the target is the old file or the new, never a mix.
TEST_F(AtomicFileTest, WhatAKilledWriteLeftIsRemovedAtTheNextStart)
{
    const QString target = homePath(QStringLiteral("records/log.csv"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QByteArray before(1024, 'o');
    ASSERT_TRUE(AtomicFile::write(target, before));
    // Neither of these may be removed: .lock has four characters where the temporary name has six,
    // and the other belongs to a different target.
    const QString keep = writeFile(QStringLiteral("records/.log.csv.lock"), "");
    const QString other = writeFile(QStringLiteral("records/.other.csv.a1b2c3"), "another file's");
    const auto leftovers = [&] {
        return QDir(QFileInfo(target).absolutePath()).entryList({QStringLiteral(".log.csv.??????")}, QDir::Files | QDir::Hidden);
    };

    // 48 MiB makes a write last long enough to be caught before its rename.
    const QByteArray after(48 * 1024 * 1024, 'n');
    const pid_t child = SettledFork::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (;;)
            AtomicFile::write(target, after);
    }
    QElapsedTimer waited;
    waited.start();
    while (leftovers().isEmpty() && waited.elapsed() < 60000)
        QThread::usleep(100);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Without a leftover the checks below would prove nothing.
    ASSERT_FALSE(leftovers().isEmpty());

    EXPECT_GE(AtomicFile::removeLeftovers(target), 1);
    EXPECT_TRUE(leftovers().isEmpty());
    const QByteArray now = readFile(target);
    // The child may have finished some writes before the one that was cut short, so either content
    // is right.
    EXPECT_TRUE(now == before || now == after);
    EXPECT_TRUE(QFileInfo::exists(keep));
    EXPECT_TRUE(QFileInfo::exists(other));
}
