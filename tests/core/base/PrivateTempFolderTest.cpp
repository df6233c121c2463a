// The private folder that holds the single-copy socket: a folder planted under its name by
// someone else, or left open, is never used.
#include "NoPrivateFolder.h"
#include "TempHome.h"

#include "core/base/Paths.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class PrivateTempFolderTest : public TempHomeTest
{
protected:
    // The name the folder has in the runtime folder of the test's home.
    QString usual() const { return homePath(QStringLiteral("runtime/Corvantis")); }
    static QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

    static void expectOwnPrivateFolder(const QString &path)
    {
        struct stat status = {};
        ASSERT_EQ(::lstat(encoded(path).constData(), &status), 0) << path.toStdString();
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << path.toStdString();
        EXPECT_EQ(status.st_uid, ::geteuid()) << path.toStdString();
        EXPECT_EQ(status.st_mode & 07777, 0700u) << path.toStdString();
    }
};

TEST_F(PrivateTempFolderTest, UsesItsOwnOwnerOnlyFolder)
{
    const QString folder = Paths::privateTempFolder();
    EXPECT_EQ(folder, usual());
    expectOwnPrivateFolder(folder);
    EXPECT_EQ(Paths::privateTempFolder(), folder);
}

TEST_F(PrivateTempFolderTest, APlantedOrOpenFolderGivesWayToAFreshOne)
{
    struct Case
    {
        const char *name;
        std::function<bool(const QString &)> plant; // false: cannot be planted here
    };
    const Case cases[] = {
        {"another user's folder",
         [](const QString &path) {
             // Only the superuser can give a folder away; elsewhere the case cannot be made.
             return ::geteuid() == 0 && ::mkdir(encoded(path).constData(), 0777) == 0
                 && ::chown(encoded(path).constData(), 65534, 65534) == 0
                 && ::chmod(encoded(path).constData(), 0777) == 0;
         }},
        {"another user's folder with mode 0700",
         [](const QString &path) {
             return ::geteuid() == 0 && ::mkdir(encoded(path).constData(), 0700) == 0
                 && ::chown(encoded(path).constData(), 65534, 65534) == 0;
         }},
        {"own folder that others may enter",
         [](const QString &path) {
             return ::mkdir(encoded(path).constData(), 0700) == 0
                 && ::chmod(encoded(path).constData(), 0777) == 0;
         }},
        {"link to a private folder elsewhere",
         [this](const QString &path) {
             const QString target = homePath(QStringLiteral("elsewhere"));
             return ::mkdir(encoded(target).constData(), 0700) == 0
                 && ::symlink(encoded(target).constData(), encoded(path).constData()) == 0;
         }},
        {"file", [this](const QString &path) { return !writeFile(path, "planted").isEmpty(); }},
    };
    for (const Case &c : cases) {
        m_home.reset(); // a home's end points the environment back at the process's own
        m_home = std::make_unique<TempHome>();
        if (!c.plant(usual())) {
            std::cout << "not planted, needs the superuser: " << c.name << "\n";
            continue;
        }
        const QString folder = Paths::privateTempFolder();
        EXPECT_NE(folder, usual()) << c.name;
        EXPECT_TRUE(folder.startsWith(usual() + QLatin1Char('-'))) << folder.toStdString();
        expectOwnPrivateFolder(folder);
        // One process keeps one folder, so the socket it listens on can be found again.
        EXPECT_EQ(Paths::privateTempFolder(), folder) << c.name;
    }
}

} // namespace

namespace {

TEST_F(PrivateTempFolderTest, AFolderMadeUnderAStrictUmaskIsStillTheUsualOne)
{
    const mode_t saved = ::umask(0277);
    const QString folder = Paths::privateTempFolder();
    ::umask(saved);
    EXPECT_EQ(folder, usual());
    expectOwnPrivateFolder(folder);
}

TEST_F(PrivateTempFolderTest, NoFolderWhenNoPrivateOneCanBeMade)
{
    const NoPrivateFolder none(homePath());
    ASSERT_TRUE(none.ready());
    EXPECT_TRUE(Paths::privateTempFolder().isEmpty());
    EXPECT_EQ(readFile(none.runtimeFolder() + QStringLiteral("/Corvantis")), QByteArray("planted"));
}

} // namespace
