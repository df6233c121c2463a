/*
 * Checks where the program looks for ffmpeg and yt-dlp, and which copy wins when there are
 * several. Each case puts small executable scripts into the tool folder or into a fake system
 * root, then asks the locator again, so the machine's own tools play no part. The last cases cover
 * the folder settings and a tool's modified date.
 */
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ToolLocator.h"

#include <QDir>
#include <QFile>

namespace {

// A tool folder and a fake system tree inside the temporary home.
class ToolDiscoveryTest : public TempHomeTest
{
protected:
    // GoogleTest calls just this override, so the base set-up has to be called by hand. The
    // locator already exists by now as a member, so its root is changed through the setter.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_root = homePath(QStringLiteral("sysroot"));
        m_locator.setSystemRoot(m_root);
    }

    // Creates a tool and returns its path, ready to compare with what the locator finds. The
    // execute bit matters because discovery passes over a copy without it.
    QString put(const QString &path, bool executable = true)
    {
        writeFile(path, "#!/bin/sh\n");
        if (executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    // The path must begin with a slash, as it is simply joined to the root.
    QString system(const QString &relative) const { return m_root + relative; }

    QString m_root;
    ToolLocator m_locator;
};

} // namespace

// Each new copy outranks those already there: the tool folder's, then /usr/local/bin, then
// /usr/bin. Nothing is removed in between, so a changed answer proves precedence, and also that
// the locator looks at the disk again on each call.
TEST_F(ToolDiscoveryTest, MediaProcessorPrefersTheSystemCopiesInOrder)
{
    EXPECT_EQ(m_locator.resolvedFFmpegPath(), QString());
    const QString managed = put(ToolLocator::managedFFmpegPath());
    EXPECT_EQ(m_locator.resolvedFFmpegPath(), managed);
    const QString local = put(system(QStringLiteral("/usr/local/bin/ffmpeg")));
    EXPECT_EQ(m_locator.resolvedFFmpegPath(), local);
    const QString usrBin = put(system(QStringLiteral("/usr/bin/ffmpeg")));
    EXPECT_EQ(m_locator.resolvedFFmpegPath(), usrBin);
    // A copy that cannot run is passed over.
    QFile::setPermissions(usrBin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // With its execute bit gone the /usr/bin copy no longer counts, and the next in order takes
    // over.
    EXPECT_EQ(m_locator.resolvedFFmpegPath(), local);
}

// The order is the reverse of ffmpeg's: the managed yt-dlp wins even though a system copy is
// present.
TEST_F(ToolDiscoveryTest, EnginePrefersTheToolFolderOverTheSystem)
{
    EXPECT_EQ(m_locator.resolvedYtdlpPath(), QString());
    const QString systemEngine = put(system(QStringLiteral("/usr/bin/yt-dlp")));
    EXPECT_EQ(m_locator.resolvedYtdlpPath(), systemEngine);
    const QString managed = put(ToolLocator::managedYtdlpPath());
    EXPECT_EQ(m_locator.resolvedYtdlpPath(), managed);
}

TEST_F(ToolDiscoveryTest, BinariesInstalledNeedsAnEngineAndAMediaProcessor)
{
    struct Case
    {
        const char *engine;  // "managed", "system" or ""
        const char *ffmpeg;  // "managed", "system" or ""
        bool installed;
    };
    // Where the two tools come from does not matter, and they may come from different places, but
    // one without the other is not enough.
    const Case cases[] = {
        {"", "", false},          {"", "system", false},       {"managed", "", false},
        {"system", "", false},    {"managed", "managed", true}, {"managed", "system", true},
        {"system", "system", true}, {"system", "managed", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.engine) + " engine, " + c.ffmpeg + " ffmpeg");
        // All rows share one home, so both places are emptied first. Otherwise the system ffmpeg
        // of the second row would make the third, which has just an engine, count as installed.
        QDir(ToolLocator::binDir()).removeRecursively();
        QDir(m_root).removeRecursively();
        if (QLatin1String(c.engine) == QLatin1String("managed"))
            put(ToolLocator::managedYtdlpPath());
        if (QLatin1String(c.engine) == QLatin1String("system"))
            put(system(QStringLiteral("/usr/bin/yt-dlp")));
        if (QLatin1String(c.ffmpeg) == QLatin1String("managed"))
            put(ToolLocator::managedFFmpegPath());
        if (QLatin1String(c.ffmpeg) == QLatin1String("system"))
            put(system(QStringLiteral("/usr/bin/ffmpeg")));
        EXPECT_EQ(m_locator.binariesInstalled(), c.installed);
    }
}

TEST_F(ToolDiscoveryTest, SourceKindOfAMediaProcessorPath)
{
    // None of these files is created here, so the kind follows from the path alone. The system
    // folders are recognised below the fake root, and a path that is neither there nor the managed
    // one is External.
    const struct
    {
        QString path;
        FFmpegSourceKind kind;
    } cases[] = {
        {QString(), FFmpegSourceKind::NotFound},
        {ToolLocator::managedFFmpegPath(), FFmpegSourceKind::Managed},
        {system(QStringLiteral("/usr/bin/ffmpeg")), FFmpegSourceKind::System},
        {system(QStringLiteral("/usr/local/bin/ffmpeg")), FFmpegSourceKind::System},
        // Anything under /usr/local counts as the system's.
        {system(QStringLiteral("/usr/local/ffmpeg-7/ffmpeg")), FFmpegSourceKind::System},
        {QStringLiteral("/opt/ffmpeg/bin/ffmpeg"), FFmpegSourceKind::External},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m_locator.ffmpegSourceKind(c.path), c.kind) << c.path.toStdString();
}

TEST_F(ToolDiscoveryTest, LibraryFolderFollowsTheSettingUnchanged)
{
    EXPECT_EQ(library().folder(), homePath(QStringLiteral("Videos/Corvantis")));
    // Neither blanks nor a leading "~" are trimmed, replaced by the default or expanded. Code that
    // opens this folder gets the setting exactly as typed.
    settings().setDownloadFolderPath(QStringLiteral("  "));
    EXPECT_EQ(library().folder(), QStringLiteral("  "));
    settings().setDownloadFolderPath(QStringLiteral("~/clips"));
    EXPECT_EQ(library().folder(), QStringLiteral("~/clips"));
    // The tool folders stay in the home's data folder, whatever the download folder is set to.
    EXPECT_EQ(ToolLocator::binDir(), homePath(QStringLiteral(".local/share/Corvantis/bin")));
    EXPECT_EQ(ToolLocator::hashDir(), homePath(QStringLiteral(".local/share/Corvantis/hashes")));
}

TEST_F(ToolDiscoveryTest, ModifiedDateOfATool)
{
    // A missing file gives an invalid date and no error, so callers have to test isValid() before
    // showing it.
    EXPECT_FALSE(ToolLocator::binaryModifiedDate(ToolLocator::managedFFmpegPath()).isValid());
    put(ToolLocator::managedFFmpegPath());
    EXPECT_TRUE(ToolLocator::binaryModifiedDate(ToolLocator::managedFFmpegPath()).isValid());
}
