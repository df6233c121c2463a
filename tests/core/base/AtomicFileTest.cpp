#include "TempHome.h"

#include "core/base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

class AtomicFileTest : public TempHomeTest
{
protected:
    static unsigned modeOf(const QString &path)
    {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 0777;
    }
    QStringList folderEntries() const
    {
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

    ASSERT_TRUE(AtomicFile::write(path, "private", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(modeOf(path), 0600u);

    const QString link = homePath(QStringLiteral("d/link"));
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(AtomicFile::write(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(path), "through the link");

    const QString fresh = homePath(QStringLiteral("d/fresh"));
    ASSERT_TRUE(AtomicFile::write(fresh, ""));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(fresh), 0666u & ~mask);
    EXPECT_EQ(folderEntries(), QStringList({"file", "fresh", "link"}));
}

// The full disk is staged in RecordsDurabilityTest; here the rename is what fails.
TEST_F(AtomicFileTest, AFailureLeavesWhatWasThereAndSaysWhy)
{
    const QString inside = writeFile(QStringLiteral("d/folder/kept"), "old");
    QString error;
    EXPECT_FALSE(AtomicFile::write(homePath(QStringLiteral("d/folder")), "new", std::nullopt, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(inside), "old");
    EXPECT_EQ(folderEntries(), QStringList());

    EXPECT_FALSE(AtomicFile::write(homePath(QStringLiteral("missing/file")), "new", std::nullopt, &error));
}

} // namespace
