#include "TempHome.h"

#include "tools/BinaryManager.h"
#include "tools/FileDigest.h"

#include <QFile>

namespace {

class ToolPinTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
    }
    void TearDown() override
    {
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    QString putTool(const QString &path, const QByteArray &contents)
    {
        writeFile(path, contents);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
};

const QByteArray kTool("#!/bin/sh\necho 2024.05.01\n");

} // namespace

TEST_F(ToolPinTest, FirstUsePinsAndLaterChangesFail)
{
    const QString tool = putTool(BinaryManager::managedYtdlpPath(), kTool);
    const QString pin = BinaryManager::pinPath(QStringLiteral("yt-dlp"));

    EXPECT_TRUE(BinaryManager::verifyIntegrity(QStringLiteral("yt-dlp")));
    EXPECT_EQ(readFile(pin), FileDigest::sha256Hex(kTool).toUtf8());
    EXPECT_TRUE(BinaryManager::verifyIntegrity(QStringLiteral("yt-dlp")));

    QByteArray changed = kTool;
    changed[changed.size() - 2] = '2';
    writeFile(tool, changed);
    EXPECT_FALSE(BinaryManager::verifyIntegrity(QStringLiteral("yt-dlp")));

    // Deleting the pin trusts the file as it now is.
    QFile::remove(pin);
    EXPECT_TRUE(BinaryManager::verifyIntegrity(QStringLiteral("yt-dlp")));
    EXPECT_EQ(readFile(pin), FileDigest::sha256Hex(changed).toUtf8());
}

TEST_F(ToolPinTest, PinTextIsComparedExactlyAfterTrimming)
{
    putTool(BinaryManager::managedFFmpegPath(), kTool);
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
        writeFile(BinaryManager::pinPath(QStringLiteral("ffmpeg")), c.pin);
        EXPECT_EQ(BinaryManager::verifyIntegrity(QStringLiteral("ffmpeg")), c.verifies) << c.name;
    }
}

TEST_F(ToolPinTest, ToolWithoutItsRunBitFails)
{
    const QString tool = putTool(BinaryManager::managedYtdlpPath(), kTool);
    ASSERT_TRUE(BinaryManager::verifyIntegrity(QStringLiteral("yt-dlp")));
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(BinaryManager::verifyIntegrity(QStringLiteral("yt-dlp")));
    EXPECT_FALSE(BinaryManager::verifyIntegrity(QStringLiteral("ffmpeg")));
}

TEST_F(ToolPinTest, SystemToolsAreTrustedWithoutBeingRead)
{
    // The pin matches neither file: a check that read either one would fail.
    putTool(BinaryManager::managedFFmpegPath(), "damaged");
    writeFile(BinaryManager::pinPath(QStringLiteral("ffmpeg")), FileDigest::sha256Hex(QByteArray("x")).toUtf8());
    putTool(homePath(QStringLiteral("sysroot/usr/bin/ffmpeg")), kTool);
    putTool(homePath(QStringLiteral("sysroot/usr/bin/yt-dlp")), kTool);

    EXPECT_TRUE(BinaryManager::verifyIntegrity(QStringLiteral("ffmpeg")));
    EXPECT_TRUE(BinaryManager::verifyIntegrity(QStringLiteral("yt-dlp")));
    // Reading a tool pins it; nothing was pinned for the system engine.
    EXPECT_FALSE(QFile::exists(BinaryManager::pinPath(QStringLiteral("yt-dlp"))));
}
