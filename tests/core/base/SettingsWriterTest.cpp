#include "TempHome.h"

#include "core/base/SettingsWriter.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QEvent>
#include <QSettings>

#include <atomic>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

class SettingsWriterTest : public TempHomeTest
{
protected:
    QString file() const { return homePath(QStringLiteral("settings/Corvantis.conf")); }
};

TEST_F(SettingsWriterTest, ChangesOfOneMomentLandInOneWholeFile)
{
    std::atomic<int> writes = 0;
    {
        SettingsWriter writer(file());
        QObject::connect(&writer, &SettingsWriter::written, &writer, [&](bool ok) { writes += ok ? 1 : 1000; },
                         Qt::DirectConnection);
        constexpr int changes = 200;
        for (int i = 0; i < changes; ++i)
            writer.set(QStringLiteral("key%1").arg(i), i);
        writer.remove(QStringLiteral("key7"));
        writer.sync();
        // Gathered, not one write per change; none failed.
        EXPECT_GE(writes, 1);
        EXPECT_LT(writes, changes);

        const QSettings onDisk(file(), QSettings::IniFormat);
        EXPECT_EQ(onDisk.allKeys().size(), changes - 1);
        EXPECT_EQ(onDisk.value(QStringLiteral("key199")).toInt(), 199);
        EXPECT_FALSE(onDisk.contains(QStringLiteral("key7")));
    }
    // Nothing but the file itself: no temporary file of the atomic replace is left beside it.
    EXPECT_EQ(QDir(QFileInfo(file()).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("Corvantis.conf")});
}

TEST_F(SettingsWriterTest, DestructionWritesWhatIsStillPending)
{
    {
        SettingsWriter writer(file());
        writer.set(QStringLiteral("last"), QStringLiteral("word"));
    }
    EXPECT_EQ(QSettings(file(), QSettings::IniFormat).value(QStringLiteral("last")).toString(), QStringLiteral("word"));
}

TEST_F(SettingsWriterTest, TheFileStaysPrivateToItsOwner)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto permissionBits = [&] {
        return QFile::permissions(file()) & (ownerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther);
    };
    // One made by the writer, and one left readable to all by an earlier version or by hand.
    for (const bool existedOpen : {false, true}) {
        QFile::remove(file());
        if (existedOpen) {
            QDir().mkpath(QFileInfo(file()).absolutePath());
            QFile open(file());
            ASSERT_TRUE(open.open(QIODevice::WriteOnly));
            open.close();
            QFile::setPermissions(file(), ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        SettingsWriter writer(file());
        EXPECT_EQ(permissionBits(), ownerOnly) << existedOpen;
        writer.set(QStringLiteral("downloadFolderPath"), QStringLiteral("/media/footage"));
        writer.sync();
        EXPECT_EQ(permissionBits(), ownerOnly) << existedOpen; // the replaced file keeps the mode
    }
}

TEST_F(SettingsWriterTest, AFileThatCannotBeWrittenIsReportedAndSyncStillReturns)
{
    // A plain file where the settings' folder should be.
    const QString blocker = homePath(QStringLiteral("blocker"));
    QFile make(blocker);
    ASSERT_TRUE(make.open(QIODevice::WriteOnly));
    make.close();

    SettingsWriter writer(blocker + QStringLiteral("/Corvantis.conf"));
    std::atomic<int> failed = 0;
    QObject::connect(&writer, &SettingsWriter::written, &writer, [&](bool ok) { failed += ok ? 0 : 1; },
                     Qt::DirectConnection);
    writer.set(QStringLiteral("appLaunchCount"), 1);
    writer.sync();
    EXPECT_EQ(failed, 1);
}

// A process forked while the writer is busy (a test's child, a crash probe) must find no lock of
// the writer's held in it: the child reads the settings file and posts an event, which take the
// locks a write takes inside Qt, and must get through. Without the fork handlers a child hung
// whenever the fork fell inside a write.
TEST_F(SettingsWriterTest, AProcessForkedWhileTheWriterIsBusyIsNeverStuck)
{
    SettingsWriter writer(file());
    QObject receiver;
    QObject::connect(&writer, &SettingsWriter::written, &receiver, [](bool) {}, Qt::QueuedConnection);
    std::atomic<bool> stop = false;
    std::thread busy([&] {
        for (int i = 0; !stop; ++i) {
            writer.set(QStringLiteral("count"), i);
            writer.sync();
        }
    });
    for (int round = 0; round < 60; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const QSettings onDisk(file(), QSettings::IniFormat);
            const bool read = onDisk.status() == QSettings::NoError;
            QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
            ::_exit(read ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << round;
    }
    stop = true;
    busy.join();
}

// A writer does not wait for its thread to start: a fork meanwhile must wait for that thread in
// the fork handlers instead, or the child could find a lock of the thread's start held.
TEST_F(SettingsWriterTest, AProcessForkedAsTheWriterStartsIsNeverStuck)
{
    for (int round = 0; round < 40; ++round) {
        SettingsWriter writer(file());
        writer.set(QStringLiteral("round"), round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(60); // a child stuck on a lock ends, and fails the test, rather than hang it
            const QSettings onDisk(file(), QSettings::IniFormat);
            ::_exit(onDisk.status() == QSettings::NoError ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << round;
    }
}
