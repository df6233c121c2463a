/*
 * Runs the probe against a small shell script that stands in for the media processor. The script
 * leaves a marker file named ran when it starts, so a test can tell a processor that was refused
 * from one that ran and reported nothing useful. The order matters: plant the copy, store its hash
 * as the pin, then probe.
 */
#include "core/adoption/FileProbe.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ToolLocator.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The probe runs only a media processor it may trust, and reads what that processor reports.
class FileProbeRunTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        // The base class comes first on the way in and last on the way out, so the temporary home
        // exists for as long as this class uses it.
        TempHomeTest::SetUp();
        // No system processor: only the tool folder's copy can run.
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        clip = writeFile(QStringLiteral("in/clip.mp4"), "not really a clip");
    }
    void TearDown() override
    {
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    // The tool folder's processor: records that it ran, then prints `report` to standard error.
    void plantManagedCopy(const QByteArray &report)
    {
        const QString path = BinaryManager::managedFFmpegPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script exits with 1, yet its report must still be used, as ffmpeg itself exits with
        // an error when given an input and no output. The report becomes a printf format inside
        // single quotes, so callers write line breaks as an escaped \n and must avoid percent
        // signs and single quotes.
        file.write("#!/bin/sh\ntouch \"" + QFile::encodeName(homePath(QStringLiteral("ran"))) + "\"\nprintf '" + report + "' >&2\nexit 1\n");
        file.close();
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }

    QString clip;
};

TEST_F(FileProbeRunTest, ReadsTheReportOfTheToolFoldersCopyThatMatchesItsPin)
{
    plantManagedCopy("    handler_name    : GoPro AVC\\n    creation_time   : 2024-01-15T10:23:45Z\\n");
    ToolLocator::storeHash(QStringLiteral("ffmpeg"));
    const std::optional<FileProbe::Result> result = FileProbe::run(clip);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->report.handlerName, QStringLiteral("GoPro AVC"));
    EXPECT_EQ(result->report.date, QStringLiteral("2024-01-15"));
    EXPECT_EQ(result->category, SourceCategory::OriginalFootage);
}

TEST_F(FileProbeRunTest, NeverRunsACopyThatFailsItsPinNorProbesAMissingFile)
{
    plantManagedCopy("    handler_name    : GoPro AVC\\n");
    ToolLocator::storeHash(QStringLiteral("ffmpeg"));
    QFile copy(BinaryManager::managedFFmpegPath());
    ASSERT_TRUE(copy.open(QIODevice::Append));
    // One appended comment line leaves the script working but changes its hash, so only the pin
    // can stop it from running.
    copy.write("# changed after pinning\n");
    copy.close();

    EXPECT_FALSE(FileProbe::run(clip));
    EXPECT_FALSE(QFile::exists(homePath(QStringLiteral("ran"))));

    // Pins the changed copy again, so that the missing clip is the only reason left for the next
    // probe to fail.
    ToolLocator::storeHash(QStringLiteral("ffmpeg"));
    EXPECT_FALSE(FileProbe::run(homePath(QStringLiteral("in/missing.mp4"))));
    EXPECT_FALSE(QFile::exists(homePath(QStringLiteral("ran"))));
    QFile::remove(BinaryManager::managedFFmpegPath());
    EXPECT_FALSE(FileProbe::run(clip)); // no processor at all
}
