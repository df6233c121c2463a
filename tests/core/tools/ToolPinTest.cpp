/*
 * Checks how ToolLocator::verifyIntegrity decides whether a tool may be used. The first check of a
 * managed tool writes its SHA-256 to a pin file, and later checks compare the file with that pin,
 * while a tool found under the system root passes unread. The tests put small scripts into a
 * temporary home, write or delete pins by hand and ask again.
 */
#include "TempHome.h"

#include "core/tools/FileDigest.h"
#include "core/tools/ToolLocator.h"

#include <QFile>

namespace {

class ToolPinTest : public TempHomeTest
{
protected:
    // The system root points into the temporary home, so tools installed on the machine cannot
    // stand in for the managed ones.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_locator.setSystemRoot(homePath(QStringLiteral("sysroot")));
    }

    // Adds the owner's run bit after writing, because a tool without it fails the check whatever
    // its contents.
    QString putTool(const QString &path, const QByteArray &contents)
    {
        writeFile(path, contents);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

    ToolLocator m_locator;
};

const QByteArray kTool("#!/bin/sh\necho 2024.05.01\n");

} // namespace

TEST_F(ToolPinTest, FirstUsePinsAndLaterChangesFail)
{
    const QString tool = putTool(ToolLocator::managedYtdlpPath(), kTool);
    const QString pin = ToolLocator::pinPath(QStringLiteral("yt-dlp"));

    EXPECT_TRUE(m_locator.verifyIntegrity(QStringLiteral("yt-dlp")));
    EXPECT_EQ(readFile(pin), FileDigest::sha256Hex(kTool).toUtf8());
    EXPECT_TRUE(m_locator.verifyIntegrity(QStringLiteral("yt-dlp")));

    QByteArray changed = kTool;
    // The script ends in "1" and a line break, so size() - 2 is the last digit: 2024.05.01 becomes
    // 2024.05.02 at the same length.
    changed[changed.size() - 2] = '2';
    writeFile(tool, changed);
    EXPECT_FALSE(m_locator.verifyIntegrity(QStringLiteral("yt-dlp")));

    // Deleting the pin trusts the file as it now is.
    QFile::remove(pin);
    EXPECT_TRUE(m_locator.verifyIntegrity(QStringLiteral("yt-dlp")));
    EXPECT_EQ(readFile(pin), FileDigest::sha256Hex(changed).toUtf8());
}

TEST_F(ToolPinTest, PinTextIsComparedExactlyAfterTrimming)
{
    putTool(ToolLocator::managedFFmpegPath(), kTool);
    // The cases vary just the pin. Surrounding white space is forgiven, but letter case is not.
    const QString digest = FileDigest::sha256Hex(kTool);
    const struct
    {
        const char *name;
        QByteArray pin;
        bool verifies;
    } cases[] = {
        {"as written", digest.toUtf8(), true},
        {"with a line break", digest.toUtf8() + "\n", true},
        {"upper case", digest.toUpper().toUtf8(), false},
        {"another digest", FileDigest::sha256Hex(QByteArray("x")).toUtf8(), false},
    };
    for (const auto &c : cases) {
        // The pin is written before each check, so no case falls into first use, which would pass.
        writeFile(ToolLocator::pinPath(QStringLiteral("ffmpeg")), c.pin);
        EXPECT_EQ(m_locator.verifyIntegrity(QStringLiteral("ffmpeg")), c.verifies) << c.name;
    }
}

TEST_F(ToolPinTest, ToolWithoutItsRunBitFails)
{
    const QString tool = putTool(ToolLocator::managedYtdlpPath(), kTool);
    // Pins the tool while it is good, so the failure below can come from nothing but the
    // permissions.
    ASSERT_TRUE(m_locator.verifyIntegrity(QStringLiteral("yt-dlp")));
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(m_locator.verifyIntegrity(QStringLiteral("yt-dlp")));
    // ffmpeg was not put in place at all: a missing tool fails too.
    EXPECT_FALSE(m_locator.verifyIntegrity(QStringLiteral("ffmpeg")));
}

TEST_F(ToolPinTest, SystemToolsAreTrustedWithoutBeingRead)
{
    // The pin matches neither file: a check that read either one would fail.
    putTool(ToolLocator::managedFFmpegPath(), "damaged");
    writeFile(ToolLocator::pinPath(QStringLiteral("ffmpeg")), FileDigest::sha256Hex(QByteArray("x")).toUtf8());
    // With a system copy present, the damaged managed ffmpeg and its wrong pin no longer count.
    putTool(homePath(QStringLiteral("sysroot/usr/bin/ffmpeg")), kTool);
    putTool(homePath(QStringLiteral("sysroot/usr/bin/yt-dlp")), kTool);

    EXPECT_TRUE(m_locator.verifyIntegrity(QStringLiteral("ffmpeg")));
    EXPECT_TRUE(m_locator.verifyIntegrity(QStringLiteral("yt-dlp")));
    // Reading a tool pins it; nothing was pinned for the system engine.
    EXPECT_FALSE(QFile::exists(ToolLocator::pinPath(QStringLiteral("yt-dlp"))));
}
